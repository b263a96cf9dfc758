// BIP39 mnemonic validation: bounds, UTF-8, NFKD, white-space collapsing, word count, then the
// ten word lists in a fixed order with the BIP39 checksum.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/secret.h"

namespace tindlebox {

struct ParsedMnemonic {
  SecretText phrase;     // NFKD, words joined by single spaces
  std::string language;  // "English", "SimplifiedChinese", …
  std::uint8_t word_count = 0;
};

// The canonical phrase with its language and word count, or InvalidMnemonic with the detail of
// the first failing check.
Result<ParsedMnemonic> parse_mnemonic(std::span<const std::uint8_t> bytes);

// The verdict of nativeValidateMnemonic. An invalid phrase is a verdict, not an error: `valid`
// false, no language, the word count of the raw input (0 when it is not UTF-8) and the message
// of the InvalidMnemonic the parse ended with.
struct MnemonicValidation {
  bool valid = false;
  std::uint64_t word_count = 0;
  std::string language;  // empty when not valid
  std::string message;   // "BIP39-Wortliste und Prüfsumme sind gültig" when valid
  bool operator==(const MnemonicValidation&) const = default;
};

// The verdict on `bytes`; only running out of memory is an error (Internal).
Result<MnemonicValidation> validate_mnemonic(std::span<const std::uint8_t> bytes);

}  // namespace tindlebox
