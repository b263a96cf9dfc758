#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/json_writer.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tindlebox {
namespace {

TEST(Utf8Test, RejectsMalformedSequences) {
  const std::vector<std::string> bad = {"\x80",
                                        "\xC0\x80",
                                        "\xC1\xBF",
                                        "\xE0\x80\x80",
                                        "\xED\xA0\x80" /* surrogate */,
                                        "\xF4\x90\x80\x80" /* above U+10FFFF */,
                                        "\xF5\x80\x80\x80",
                                        "\xE2\x82",
                                        "a\xFF"};
  for (const auto& text : bad) EXPECT_FALSE(is_valid_utf8(text)) << text;
  // The same behind, between and before runs of ASCII, which are checked eight bytes at once.
  const std::string ascii = "Wallet 1";
  for (const auto& text : bad) {
    for (const std::string& around : {ascii + text, text + ascii, ascii + "abc" + text + ascii,
                                      ascii + ascii.substr(0, 7) + text}) {
      EXPECT_FALSE(is_valid_utf8(around)) << around;
    }
  }
  EXPECT_TRUE(is_valid_utf8(ascii + ascii + "Grüße" + ascii + "\xF0\x9F\x94\x91" + ascii));
  EXPECT_TRUE(is_valid_utf8(std::string("a\0b", 3)));
}

// The constant-time check gives the decoder's verdict: on the cases above, and on every string
// of up to three bytes drawn from the bytes that matter at the edges of the ranges.
TEST(Utf8Test, TheConstantTimeCheckAgreesWithTheDecoder) {
  const std::vector<unsigned char> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                            0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                            0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> texts = {"",
                                    "Grüße \xF0\x9F\x94\x91 \xE3\x80\x80",
                                    "\xF4\x8F\xBF\xBF",
                                    "\xF4\x90\x80\x80",
                                    "\xF0\x90\x80\x80",
                                    "\xF0\x8F\xBF\xBF",
                                    "\xED\x9F\xBF",
                                    "\xEE\x80\x80"};
  for (const unsigned char a : edges) {
    texts.emplace_back(1, static_cast<char>(a));
    for (const unsigned char b : edges) {
      texts.push_back({static_cast<char>(a), static_cast<char>(b)});
      for (const unsigned char c : edges) {
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), '\x80'});
      }
    }
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(is_valid_utf8_in_constant_time(text), is_valid_utf8(text) ? 1u : 0u) << text;
  }
}

TEST(WhiteSpaceTest, TrimsTheWhiteSpaceSetOnly) {
  EXPECT_EQ(trim_white_space(" \t\u3000Wort\u00A0\u2029\n"), "Wort");
  EXPECT_EQ(trim_white_space(" a b "), "a b");
  EXPECT_EQ(trim_white_space("\u200B x \u200B"), "\u200B x \u200B");  // ZWSP is not White_Space
  EXPECT_EQ(trim_white_space("\u0085\u1680\u2000\u200A\u2028\u202F\u205F\x0B\x0C\r"), "");
  EXPECT_EQ(trim_white_space(""), "");
}

TEST(WhiteSpaceTest, SplitsWordsAtRunsOfWhiteSpace) {
  std::vector<std::string> words;
  EXPECT_EQ(for_each_word("  eins\t\tzwei\u3000drei \n",
                          [&](std::string_view w) { words.emplace_back(w); }),
            3u);
  EXPECT_EQ(words, (std::vector<std::string>{"eins", "zwei", "drei"}));
  EXPECT_EQ(count_words(" \u3000 "), 0u);
}

TEST(JsonWriterTest, EscapesOnlyQuoteBackslashAndControls) {
  std::string out;
  json::append_string(out, std::string("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\0ü", 17));
  EXPECT_EQ(out, std::string("\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000ü\""));
}

TEST(JsonWriterTest, WritesPlainDecimalIntegers) {
  std::string out;
  json::append_u64(out, 0);
  out.push_back(',');
  json::append_u64(out, 18446744073709551615u);
  EXPECT_EQ(out, "0,18446744073709551615");
}

}  // namespace
}  // namespace tindlebox
