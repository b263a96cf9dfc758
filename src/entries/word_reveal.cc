// reveal_word: opens one entry's phrase, copies out the asked-for word, and lets the opened
// phrase wipe itself. The open vault is only read.
#include "entries/word_reveal.h"

#include <optional>

#include "base/messages.h"
#include "entries/phrase_seal.h"
#include "text/white_space.h"

namespace tindlebox {

Result<SecretBytes> reveal_word(const OpenVault& open_vault, std::string_view entry_id,
                                std::uint32_t position) {
  const Entry* entry = nullptr;
  for (const Entry& candidate : open_vault.records.entries) {
    if (candidate.id == entry_id) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) return CoreError::EntryNotFound();
  // The stored word count decides, not a count of the opened phrase.
  if (position >= entry->word_count) return CoreError::InvalidInput(detail_text::kWordPosition);

  TB_ASSIGN_OR_RETURN(const SecretText phrase,
                      open_entry_phrase(open_vault.dek.span(), open_vault.header.vault_id, *entry));
  std::optional<std::string_view> word;
  std::uint32_t index = 0;
  for_each_word(phrase.view(), [&](std::string_view piece) {
    if (index++ == position) word = piece;
  });
  // A stored word count larger than the phrase's real number of words.
  if (!word) return CoreError::InvalidFormat();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(word->data());
  return SecretBytes(bytes, bytes + word->size());
}

}  // namespace tindlebox
