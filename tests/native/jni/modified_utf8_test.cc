// The conversions between modified UTF-8 and UTF-8, checked against a model of the runtime's own
// encoder (UTF-16 code units, each written on its own) and against hand-written byte strings.
#include "native/jni/modified_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/java_strings.h"
#include "text/utf8.h"

namespace tindlebox {
namespace {

std::string str(const SecretText& text) { return std::string(text.view()); }

using testing::java_modified_utf8;

std::u16string utf16_of(char32_t cp) {
  if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
  const char32_t v = cp - 0x10000;
  return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

std::string utf8_of(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

const std::string kFffd = "\xEF\xBF\xBD";
std::string fffd(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(kFffd);
  return out;
}

// Concatenation by append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

TEST(ModifiedUtf8, EveryScalarValueMatchesTheRuntimeEncodingBothWays) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string modified = java_modified_utf8(utf16_of(cp));
    const std::string utf8 = utf8_of(cp);
    ASSERT_TRUE(is_modified_utf8(modified)) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(str(modified_utf8_to_utf8(modified)), utf8)
        << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(str(utf8_to_modified_utf8(utf8)), modified)
        << std::hex << static_cast<std::uint32_t>(cp);
  }
}

struct DecodeCase {
  const char* what;
  std::string modified;
  std::string utf8;
};

TEST(ModifiedUtf8, DecodesHandWrittenInput) {
  // clang-format off
  const DecodeCase cases[] = {
      {"empty", "", ""},
      {"ascii", "abc", "abc"},
      {"NUL inside", std::string("a\xC0\x80" "b"), std::string("a\0b", 3)},
      {"umlauts", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"U+1F600 as a pair", "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
      {"U+10000", "\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},
      {"U+10FFFF", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      // A surrogate without its partner becomes one U+FFFD; the rest is decoded as before.
      {"unpaired high surrogate", "a\xED\xA0\x80" "b", cat("a", kFffd, "b")},
      {"unpaired low surrogate", "\xED\xB0\x80", kFffd},
      {"high surrogate at the end", "ab\xED\xA0\xBD", cat("ab", kFffd)},
      {"high surrogate before ascii", "\xED\xA0\xBD" "A", cat(kFffd, "A")},
      {"pair in the wrong order", "\xED\xB8\x80\xED\xA0\xBD", fffd(2)},
      {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", fffd(2)},
      {"high surrogate before a pair", "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80",
       cat(kFffd, "\xF0\x9F\x98\x80")},
      {"NUL and unpaired surrogate",
       std::string("\xC0\x80" "x\xED\xA0\x80"), cat(std::string("\0x", 2), kFffd)},
      {"pair and unpaired surrogate",
       "\xED\xA0\xBD\xED\xB8\x80" "-\xED\xB0\x80", cat("\xF0\x9F\x98\x80-", kFffd)},
      {"emoji cut in half, NUL after", std::string("Wallet \xED\xA0\xBD\xC0\x80!"),
       cat("Wallet ", kFffd, std::string("\0!", 2))},
      // Android's runtime hands a supplementary character over as one 4-byte sequence; beside a
      // NUL (C0 80) the text must still decode as the runtime meant it.
      {"4-byte form of U+1F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"NUL beside the 4-byte form", std::string("\xC0\x80\xF0\x9F\x98\x80"),
       std::string("\0\xF0\x9F\x98\x80", 5)},
      {"4-byte form beside a pair", "\xF0\x90\x80\x80\xED\xA0\x80\xED\xB0\x80",
       "\xF0\x90\x80\x80\xF0\x90\x80\x80"},
      {"4-byte form above U+10FFFF", std::string("\xC0\x80\xF4\x90\x80\x80"),
       cat(std::string("\0", 1), fffd(4))},
      {"zero byte is read as UTF-8", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"truncated 3-byte form", "\xE2\x82", fffd(2)},
      {"truncated 2-byte form", "x\xC3", cat("x", fffd(1))},
      {"overlong 2-byte form", "\xC1\x81", fffd(2)},
      {"overlong 3-byte form", "\xE0\x80\x80", fffd(3)},
      {"lone continuation byte", "\x80", fffd(1)},
      {"byte FF", "\xFF" "a", cat(fffd(1), "a")},
      {"C0 without 80", "\xC0\x41", cat(fffd(1), "A")},
  };
  // clang-format on
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(str(modified_utf8_to_utf8(c.modified)), c.utf8) << c.what;
  }
}

TEST(ModifiedUtf8, RuntimeStringsWithUnpairedSurrogatesBecomeReplacementCharacters) {
  // A lone surrogate costs one U+FFFD, whichever half it is, and nothing around it: not an
  // emoji, not a NUL.
  for (char16_t unit = 0xD800; unit <= 0xDFFF; unit += 0x7F) {
    const std::u16string units = {u'a', unit, u'b', 0, 0xD83D, 0xDE00};
    EXPECT_EQ(str(modified_utf8_to_utf8(java_modified_utf8(units))),
              cat("a", kFffd, std::string("b\0", 2), "\xF0\x9F\x98\x80"))
        << std::hex << static_cast<int>(unit);
  }
  // Thirty of them are thirty characters.
  EXPECT_EQ(str(modified_utf8_to_utf8(java_modified_utf8(std::u16string(30, 0xDC00)))), fffd(30));
}

struct EncodeCase {
  const char* what;
  std::string utf8;
  std::string modified;
};

TEST(ModifiedUtf8, EncodesHandWrittenInput) {
  const EncodeCase cases[] = {
      {"empty", "", ""},
      {"NUL alone", std::string("\0", 1), "\xC0\x80"},
      {"NULs around text", std::string("\0a\0", 3),
       "\xC0\x80"
       "a\xC0\x80"},
      {"U+1F600", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
      {"BMP untouched", "\xE2\x82\xAC\xC3\xA4", "\xE2\x82\xAC\xC3\xA4"},
      // Bytes that are not UTF-8 cannot be handed to the runtime; each becomes U+FFFD.
      {"invalid byte",
       "a\xFF"
       "b",
       cat("a", kFffd, "b")},
      {"encoded surrogate", "\xED\xA0\x80", fffd(3)},
      {"truncated sequence", "\xF0\x9F\x98", fffd(3)},
  };
  for (const EncodeCase& c : cases) {
    const std::string modified = str(utf8_to_modified_utf8(c.utf8));
    EXPECT_EQ(modified, c.modified) << c.what;
    EXPECT_TRUE(is_modified_utf8(modified)) << c.what;
  }
}

TEST(ModifiedUtf8, RecognisesOnlyWhatARuntimeProduces) {
  EXPECT_TRUE(is_modified_utf8(""));
  EXPECT_TRUE(is_modified_utf8("\xC0\x80"));
  EXPECT_TRUE(is_modified_utf8("\xED\xA0\xBD\xED\xB8\x80"));
  EXPECT_FALSE(is_modified_utf8(std::string("\0", 1)));
  EXPECT_TRUE(is_modified_utf8("\xF0\x9F\x98\x80"));   // Android's form
  EXPECT_FALSE(is_modified_utf8("\xF0\x8F\xBF\xBF"));  // overlong
  EXPECT_FALSE(is_modified_utf8("\xED\xA0\xBD"));
  EXPECT_FALSE(is_modified_utf8("\xED\xB8\x80"));
  EXPECT_FALSE(is_modified_utf8("\xC1\xBF"));
  EXPECT_FALSE(is_modified_utf8("\xE0\x9F\xBF"));
}

}  // namespace
}  // namespace tindlebox
