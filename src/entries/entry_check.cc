// check_entry and entries_with_phrase: both open the sealed phrases one at a time with the
// same function the word reveal uses and let each opened phrase wipe itself when it goes.
#include "entries/entry_check.h"

#include "crypto/compare.h"
#include "entries/phrase_seal.h"
#include "mnemonic/mnemonic.h"

namespace tindlebox {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

EntryVerdict check_entry(const OpenVault& open_vault, const Entry& entry) {
  return check_entry(open_vault.dek.span(), open_vault.header, entry);
}

EntryVerdict check_entry(std::span<const std::uint8_t, 32> dek, const VaultHeader& header,
                         const Entry& entry) {
  EntryVerdict verdict;
  Result<SecretText> opened = open_entry_phrase(dek, header.vault_id, entry);
  if (!opened.ok()) {
    verdict.problem = opened.error().kind() == ErrorKind::Tampered
                          ? EntryVerdict::Problem::kDoesNotOpen
                          : EntryVerdict::Problem::kUnreadable;
    return verdict;
  }
  const Result<ParsedMnemonic> parsed = parse_mnemonic(bytes_of(opened.value().view()));
  if (!parsed.ok()) {
    verdict.problem = EntryVerdict::Problem::kInvalidPhrase;
    verdict.detail = error_message(parsed.error());
    return verdict;
  }
  if (parsed.value().word_count != entry.word_count) {
    verdict.problem = EntryVerdict::Problem::kWordCount;
    verdict.phrase_word_count = parsed.value().word_count;
  } else if (parsed.value().language != entry.language) {
    verdict.problem = EntryVerdict::Problem::kLanguage;
    verdict.phrase_language = parsed.value().language;
  } else if (!equal_in_constant_time(bytes_of(opened.value().view()),
                                     bytes_of(parsed.value().phrase.view()))) {
    verdict.problem = EntryVerdict::Problem::kNotCanonical;
  }
  return verdict;
}

Result<std::vector<std::string>> entries_with_phrase(const OpenVault& open_vault,
                                                     std::span<const std::uint8_t> phrase) {
  TB_ASSIGN_OR_RETURN(const ParsedMnemonic wanted, parse_mnemonic(phrase));
  std::vector<std::string> ids;
  for (const Entry& entry : open_vault.records.entries) {
    const Result<SecretText> opened =
        open_entry_phrase(open_vault.dek.span(), open_vault.header.vault_id, entry);
    if (!opened.ok()) continue;
    // Stored phrases are canonical already; parsing makes sure of it for files from elsewhere.
    const Result<ParsedMnemonic> stored = parse_mnemonic(bytes_of(opened.value().view()));
    if (!stored.ok()) continue;
    if (equal_in_constant_time(bytes_of(stored.value().phrase.view()),
                               bytes_of(wanted.phrase.view()))) {
      ids.push_back(entry.id);
    }
  }
  return ids;
}

}  // namespace tindlebox
