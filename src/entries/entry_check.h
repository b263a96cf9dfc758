// Checking stored phrases without showing them: each entry's phrase opened inside the library,
// validated as BIP39 and held against what the entry's record says about it; and a new phrase
// compared with the stored ones, so that a duplicate can be told before it is added.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"

namespace tindlebox {

struct EntryVerdict {
  enum class Problem {
    kNone,           // opens, valid, word count and language as stored
    kDoesNotOpen,    // the seal fails: damaged, or sealed under another entry id or profile
    kUnreadable,     // nonce or ciphertext not decodable, or the phrase not UTF-8
    kInvalidPhrase,  // opens, but is no valid BIP39 phrase (`detail`: the validation's message)
    kWordCount,      // valid, but `phrase_word_count` words where the record says otherwise
    kLanguage,       // valid, but in `phrase_language` where the record says otherwise
    kNotCanonical,   // valid and as recorded, but not in the form the add stores (NFKD, words
                     // parted by one space): written by something other than this library
  };
  Problem problem = Problem::kNone;
  std::string detail;
  std::uint8_t phrase_word_count = 0;
  std::string phrase_language;
};

// The verdict on `entry` of `open_vault`; the opened phrase is wiped before it returns.
EntryVerdict check_entry(const OpenVault& open_vault, const Entry& entry);
// The same for an entry of the vault with this DEK and header, which need not be open.
EntryVerdict check_entry(std::span<const std::uint8_t, 32> dek, const VaultHeader& header,
                         const Entry& entry);

// The ids of the entries whose stored phrase equals `phrase` once both are in their canonical
// form (NFKD, single spaces); compared in constant time, entries that do not open are skipped.
// InvalidMnemonic when `phrase` itself is not valid.
Result<std::vector<std::string>> entries_with_phrase(const OpenVault& open_vault,
                                                     std::span<const std::uint8_t> phrase);

}  // namespace tindlebox
