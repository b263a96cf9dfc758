// parse_mnemonic: the checks in their fixed order; the first one that fails decides the detail.
#include "mnemonic/mnemonic.h"

#include <string_view>
#include <utility>

#include "base/messages.h"
#include "mnemonic/bip39_check.h"
#include "mnemonic/normalize.h"
#include "mnemonic/word_lists.h"
#include "platform/declassify.h"
#include "text/utf8.h"

namespace tindlebox {
namespace {

constexpr std::size_t kMaxPhraseBytes = 4096;

bool is_bip39_word_count(std::size_t count) { return count >= 12 && count <= 24 && count % 3 == 0; }

}  // namespace

Result<ParsedMnemonic> parse_mnemonic(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxPhraseBytes) {
    return CoreError::InvalidMnemonic(detail_text::kPhraseLength);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Whether the phrase is UTF-8 is told to the caller.
  if (declassified(is_valid_utf8_in_constant_time(text)) == 0) {
    return CoreError::InvalidMnemonic(detail_text::kPhraseNotUtf8);
  }

  NormalizedPhrase normalized = normalize_phrase(text);
  if (!is_bip39_word_count(normalized.word_count)) {
    return CoreError::InvalidMnemonic(detail_text::kPhraseWordCount);
  }
  for (const bip39::WordList& list : bip39::word_lists()) {
    if (bip39::passes_check(list, normalized)) {
      ParsedMnemonic parsed;
      parsed.phrase = std::move(normalized.text);
      parsed.language = std::string(list.name);
      parsed.word_count = static_cast<std::uint8_t>(normalized.word_count);
      return parsed;
    }
  }
  return CoreError::InvalidMnemonic(detail_text::kPhraseNoList);
}

}  // namespace tindlebox
