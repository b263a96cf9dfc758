// The MnemonicValidation document, byte for byte: the verdict, the word count (of the parse, or
// of the raw input when the parse fails), the language and the full message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mnemonic/mnemonic.h"
#include "native/documents.h"
#include "support/mnemonic_fixtures.h"

namespace tindlebox {
namespace {

constexpr std::string_view kAbandon12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string document_of(std::string_view input) {
  Result<std::string> json = result_text(validate_mnemonic(as_bytes(input)));
  EXPECT_TRUE(json.ok());
  return json.ok() ? json.value() : std::string();
}

std::string invalid(std::size_t words, std::string_view detail) {
  return "{\"valid\":false,\"word_count\":" + std::to_string(words) +
         ",\"language\":\"\",\"message\":\"BIP39-Phrase ist ungültig: " + std::string(detail) +
         "\"}";
}

TEST(ValidationDocumentTest, ValidPhrases) {
  EXPECT_EQ(document_of(kAbandon12),
            "{\"valid\":true,\"word_count\":12,\"language\":\"English\","
            "\"message\":\"BIP39-Wortliste und Prüfsumme sind gültig\"}");
  const std::string japanese =
      testing::mnemonic_from_entropy(std::vector<std::uint8_t>(32, 0x80), "Japanese", "\u3000");
  EXPECT_EQ(document_of("\n" + japanese + "\n"),
            "{\"valid\":true,\"word_count\":24,\"language\":\"Japanese\","
            "\"message\":\"BIP39-Wortliste und Prüfsumme sind gültig\"}");
}

TEST(ValidationDocumentTest, InvalidPhrasesCountTheWordsOfTheRawInput) {
  std::string capitalised(kAbandon12);
  capitalised[0] = 'A';
  std::string long_input;
  for (int i = 0; i < 512; ++i) long_input += "abandon ";
  long_input += "x";  // 4097 bytes, 513 words
  const std::string eleven(kAbandon12.substr(0, kAbandon12.rfind(' ')));
  const struct {
    std::string name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"empty", "", invalid(0, "ungültige Länge")},
      {"4097 bytes", long_input, invalid(513, "ungültige Länge")},
      {"4097 bytes, not UTF-8", long_input.substr(1) + "\xFF", invalid(0, "ungültige Länge")},
      {"not UTF-8", std::string(kAbandon12) + "\xFF", invalid(0, "Text ist nicht UTF-8")},
      {"11 words", "\t" + eleven + "\u3000",
       invalid(11, "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter")},
      // Nine words and U+FDFA, which NFKD turns into four words: ten typed, thirteen parsed.
      {"counted before normalization", eleven.substr(0, 8 * 8 + 7) + " \uFDFA",
       invalid(10, "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter")},
      {"capitalised", capitalised, invalid(12, "Wortliste oder Prüfsumme stimmt nicht")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(document_of(c.input), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tindlebox
