// validate_mnemonic_json: the verdict of parse_mnemonic as the MnemonicValidation document.
// On failure the word count is taken from the raw input, since there is no parse to take it from.
#include <new>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "mnemonic/mnemonic.h"
#include "text/json_writer.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tindlebox {
namespace {

std::string write_document(bool valid, std::uint64_t word_count, std::string_view language,
                           std::string_view message) {
  std::string out;
  json::ObjectWriter<std::string> document(out);
  document.bool_member("valid", valid);
  document.number_member("word_count", word_count);
  document.text_member("language", language);
  document.text_member("message", message);
  document.close();
  return out;
}

}  // namespace

Result<std::string> validate_mnemonic_json(std::span<const std::uint8_t> bytes) {
  Result<ParsedMnemonic> parsed = parse_mnemonic(bytes);
  try {
    if (parsed.ok()) {
      const ParsedMnemonic& mnemonic = parsed.value();
      return write_document(true, mnemonic.word_count, mnemonic.language, kValidMnemonicMessage);
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::uint64_t raw_words = is_valid_utf8(text) ? count_words(text) : 0;
    return write_document(false, raw_words, "", error_message(parsed.error()));
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
