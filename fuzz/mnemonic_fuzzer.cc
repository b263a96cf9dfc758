// parse_mnemonic on any bytes. A phrase that parses is canonical: valid UTF-8, its words
// joined by single spaces with none at either end, equal to utf8proc's own NFKD of the input
// with its White_Space runs collapsed, and parsing it again gives the same phrase, language
// and word count. An input fails for its word count exactly when that count has no BIP39
// list. The validation document agrees with the parse.
#include <simdjson.h>
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mnemonic/mnemonic.h"
#include "native/documents.h"
#include "text/utf8.h"

using namespace tindlebox;

namespace {

void check_canonical(std::string_view phrase, std::size_t word_count) {
  TB_FUZZ_CHECK(is_valid_utf8(phrase));
  std::string joined;
  TB_FUZZ_CHECK(fuzz::split_words(phrase, &joined) == word_count);
  TB_FUZZ_CHECK(joined == phrase);
}

// NFKD by utf8proc_map (a code path of its own, beside the library's decomposition into a
// wiping buffer), split at White_Space (the table in fuzz_support.h) and joined with single
// spaces.
std::string reference_phrase(std::string_view text, std::size_t& words) {
  utf8proc_uint8_t* nfkd = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
      static_cast<utf8proc_ssize_t>(text.size()), &nfkd,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT));
  TB_FUZZ_CHECK(length >= 0);
  std::string joined;
  words = fuzz::split_words(
      std::string_view(reinterpret_cast<const char*>(nfkd), static_cast<std::size_t>(length)),
      &joined);
  std::free(nfkd);
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Result<ParsedMnemonic> parsed = parse_mnemonic(bytes);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string expected;
  std::size_t expected_words = 0;
  if (size >= 1 && size <= 4096 && is_valid_utf8(input)) {
    expected = reference_phrase(input, expected_words);
    const bool bip39_count =
        expected_words >= 12 && expected_words <= 24 && expected_words % 3 == 0;
    const bool count_rejected =
        !parsed.ok() && parsed.error().detail() == "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter";
    TB_FUZZ_CHECK(count_rejected == !bip39_count);
  } else {
    TB_FUZZ_CHECK(!parsed.ok());
  }
  if (parsed.ok()) {
    TB_FUZZ_CHECK(parsed.value().phrase.view() == expected);
    const ParsedMnemonic& first = parsed.value();
    TB_FUZZ_CHECK(first.word_count >= 12 && first.word_count <= 24 && first.word_count % 3 == 0);
    check_canonical(first.phrase.view(), first.word_count);
    Result<ParsedMnemonic> again = parse_mnemonic(first.phrase.bytes());
    TB_FUZZ_CHECK(again.ok());
    TB_FUZZ_CHECK(again.value().phrase.view() == first.phrase.view());
    TB_FUZZ_CHECK(again.value().language == first.language);
    TB_FUZZ_CHECK(again.value().word_count == first.word_count);
  } else {
    TB_FUZZ_CHECK(parsed.error().kind() == ErrorKind::InvalidMnemonic);
  }

  Result<std::string> document = result_text(validate_mnemonic(bytes));
  TB_FUZZ_CHECK(document.ok());
  simdjson::dom::parser parser;
  simdjson::dom::object object;
  const simdjson::padded_string json(document.value());
  TB_FUZZ_CHECK(parser.parse(json).get(object) == simdjson::SUCCESS);
  bool valid = false;
  std::int64_t word_count = -1;
  std::string_view language;
  std::string_view message;
  TB_FUZZ_CHECK(object["valid"].get(valid) == simdjson::SUCCESS);
  TB_FUZZ_CHECK(object["word_count"].get(word_count) == simdjson::SUCCESS);
  TB_FUZZ_CHECK(object["language"].get(language) == simdjson::SUCCESS);
  TB_FUZZ_CHECK(object["message"].get(message) == simdjson::SUCCESS);
  TB_FUZZ_CHECK(object.size() == 4);
  TB_FUZZ_CHECK(valid == parsed.ok());
  if (parsed.ok()) {
    TB_FUZZ_CHECK(language == parsed.value().language);
    TB_FUZZ_CHECK(word_count == parsed.value().word_count);
  } else {
    TB_FUZZ_CHECK(language.empty());
    const std::size_t raw_words = is_valid_utf8(input) ? fuzz::split_words(input) : 0;
    TB_FUZZ_CHECK(word_count >= 0 && static_cast<std::size_t>(word_count) == raw_words);
    TB_FUZZ_CHECK(message == error_message(parsed.error()));
  }
  return 0;
}
