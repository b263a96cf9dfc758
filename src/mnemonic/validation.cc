// validate_mnemonic: the verdict of parse_mnemonic as a MnemonicValidation. On failure the word
// count is taken from the raw input, since there is no parse to take it from.
#include <new>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "mnemonic/mnemonic.h"
#include "mnemonic/normalize.h"
#include "platform/declassify.h"
#include "text/utf8.h"

namespace tindlebox {

Result<MnemonicValidation> validate_mnemonic(std::span<const std::uint8_t> bytes) {
  Result<ParsedMnemonic> parsed = parse_mnemonic(bytes);
  try {
    if (parsed.ok()) {
      const ParsedMnemonic& mnemonic = parsed.value();
      return MnemonicValidation{true, mnemonic.word_count, mnemonic.language,
                                std::string(kValidMnemonicMessage)};
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::uint64_t raw_words =
        declassified(is_valid_utf8_in_constant_time(text)) != 0 ? count_typed_words(text) : 0;
    return MnemonicValidation{false, raw_words, std::string(), error_message(parsed.error())};
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
