// Recovery key texts: the pinned text of a known key, the generator's shape, and tables of the
// typed variants the parser accepts and the texts it must refuse.
#include "recovery/recovery_key.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "support/seams.h"
#include "support/test_data.h"

namespace tindlebox {
namespace {

// The bytes 00 01 .. 1f, which CountingRandom hands out first, and their text. The check group is
// base32 of the first 4 bytes of SHA-256("tindlebox/recovery/recovery-key-check/v1" || key),
// computed outside this code base.
constexpr std::string_view kKnownText =
    "TBRK-AAAQ-EAYE-AUDA-OCAJ-BIFQ-YDIO-B4IB-CEQT-CQKR-MFYY-DENB-WHA5-DYPQ-UCZQEDQ";

std::array<std::uint8_t, 32> known_key() {
  std::array<std::uint8_t, 32> key{};
  std::iota(key.begin(), key.end(), 0);
  return key;
}

std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos)).append(to);
  }
  return out.append(text.substr(pos));
}

// The 59 characters behind the prefix, without dashes.
std::string bare(std::string_view text) {
  return replace_all(std::string(text.substr(5)), "-", "");
}

std::array<std::uint8_t, 32> bytes_of_key(const RecoveryKey& key) {
  std::array<std::uint8_t, 32> out{};
  std::copy_n(key.data(), 32, out.begin());
  return out;
}

TEST(RecoveryKeyTest, KnownKeyHasItsPinnedTextAndCheckGroup) {
  testing::CountingRandom counting;
  testing::ScopedRandom scoped(counting);
  auto text = generate_recovery_key();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().view(), kKnownText);
  EXPECT_EQ(recovery_check(known_key()).view(), "UCZQEDQ");

  auto parsed = parse_recovery_key(kKnownText);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(bytes_of_key(parsed.value()), known_key());
}

TEST(RecoveryKeyTest, GeneratedTextsHaveTheirShapeAndParseBack) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto generated = generate_recovery_key();
    ASSERT_TRUE(generated.ok());
    const std::string text(generated.value().view());
    ASSERT_EQ(text.size(), 77u);
    ASSERT_EQ(text.substr(0, 5), "TBRK-");
    const std::vector<std::string> groups = split(text.substr(5), '-');
    ASSERT_EQ(groups.size(), 14u) << text;
    for (std::size_t g = 0; g < 13; ++g) EXPECT_EQ(groups[g].size(), 4u) << text;
    EXPECT_EQ(groups[13].size(), 7u) << text;
    EXPECT_NE(std::string("AQ").find(groups[12].back()), std::string::npos) << text;
    EXPECT_NE(std::string("AIQY").find(groups[13].back()), std::string::npos) << text;
    for (char c : bare(text)) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7')) << text;
    }

    auto parsed = parse_recovery_key(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(recovery_check(parsed.value().span()).view(), groups[13]);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50u);  // fresh random bytes every time
}

TEST(RecoveryKeyTest, RandomFailureGivesRandomUnavailable) {
  testing::FailingRandom failing;
  testing::ScopedRandom scoped(failing);
  auto text = generate_recovery_key();
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().kind(), ErrorKind::RandomUnavailable);
}

TEST(RecoveryKeyTest, ForgivingVariantsParseToTheSameKey) {
  const std::string text(kKnownText);
  const std::string groups = text.substr(5);
  const std::vector<std::string> accepted = {
      text,
      replace_all(text, "TBRK", "tbrk"),
      "tbrk-aaaq-eaye-auda-ocaj-bifq-ydio-b4ib-ceqt-cqkr-mfyy-denb-wha5-dypq-uczqedq",
      "Tbrk-AaAq" + text.substr(9),
      "TBRK" + bare(text),  // no dashes at all
      "TBRK-" + bare(text),
      "TBRK" + groups,                          // no dash behind the prefix
      "TBRK--" + groups,                        // a second dash behind the prefix
      replace_all(text, "-", "--"),             // doubled dashes
      "TBRK " + replace_all(groups, "-", " "),  // spaces instead of dashes
      "TBRK-" + replace_all(groups, "-", " \t - "),
      "TBRK-" + groups.substr(0, 10) + "-" + groups.substr(10),  // a dash inside a group
      "TBRK-" + groups + "-",                                    // a trailing dash
      "  \t" + text + "\r\n",
      "\n" + text + "\n\n",
      "\u3000" + text + "\u00A0\u2028",              // White_Space beyond ASCII at the ends
      "TBRK-" + replace_all(groups, "-", "\u00A0"),  // and between the groups
      "TBRK-" + replace_all(groups, "-", "\u2003\u202F\u0085"),
  };
  for (const std::string& variant : accepted) {
    auto parsed = parse_recovery_key(variant);
    ASSERT_TRUE(parsed.ok()) << variant;
    EXPECT_EQ(bytes_of_key(parsed.value()), known_key()) << variant;
  }
}

TEST(RecoveryKeyTest, MalformedTextsAreInvalidRecoveryKey) {
  const std::string text(kKnownText);
  const std::string groups = text.substr(5);
  auto with_char = [&](std::size_t pos, std::string_view c) {
    std::string changed = text;
    changed.replace(pos, 1, c);
    return changed;
  };
  const std::vector<std::string> rejected = {
      "",
      " \t\r\n\u3000",
      groups,  // no prefix
      bare(text),
      "TB RK-" + groups,  // prefix broken by white space
      "TBR K" + groups,
      "TB-RK-" + groups,
      "-TBRK-" + groups,  // prefix behind other characters
      "XTBRK-" + groups,
      "TBRKTBRK-" + groups,
      "\u200BTBRK-" + groups,  // U+200B is not White_Space
      "TBRC-" + groups,
      text + "A",                          // one character more
      text.substr(0, text.size() - 1),     // one fewer
      text.substr(0, 8) + text.substr(9),  // one fewer inside a group
      with_char(5, "B"),                   // a changed key character
      with_char(20, "7"),
      with_char(74, "A"),  // a changed check character
      with_char(76, "A"),
      with_char(6, "0"),
      with_char(6, "1"),
      with_char(6, "8"),
      with_char(6, "9"),
      with_char(72, "0"),
      with_char(76, "1"),
      replace_all(text, "O", "0"),             // no look-alike mapping
      with_char(5, "\xC3\x84"),                // a letter with a diacritic, 60 bytes
      with_char(5, "\xC3\x84").erase(7, 1),    // and the same in 59 bytes
      with_char(73, "\xC3\x84").erase(75, 1),  // in the check group
      with_char(5, "\xEF\xBC\xA1"),            // fullwidth A
      with_char(5, std::string(1, '\0')),
      with_char(5, "\xFF"),  // not UTF-8
      with_char(9, "_"),     // not a separator
      replace_all(text, "-", "."),
  };
  for (const std::string& variant : rejected) {
    auto parsed = parse_recovery_key(variant);
    ASSERT_FALSE(parsed.ok()) << variant;
    EXPECT_EQ(parsed.error().kind(), ErrorKind::InvalidRecoveryKey) << variant;
  }
}

// The 52nd key character carries one bit of the key and four bits that must be zero. With the
// other characters and the check group left alone, only the canonical character parses: the
// others with the same leading bit decode to the same 32 bytes, so the check group cannot be what
// rejects them.
TEST(RecoveryKeyTest, Only52ndCharacterWithZeroSpareBitsIsAccepted) {
  const std::string text(kKnownText);
  const std::size_t last_key_char = text.size() - 7 - 2;  // before "-UCZQEDQ"
  ASSERT_EQ(text[last_key_char], 'Q');
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567")) {
    std::string changed = text;
    changed[last_key_char] = c;
    EXPECT_EQ(parse_recovery_key(changed).ok(), c == 'Q') << changed;
  }
}

// All seven check positions count, whatever position differs first.
TEST(RecoveryKeyTest, EveryCheckPositionIsCompared) {
  const std::string text(kKnownText);
  for (std::size_t pos = text.size() - 7; pos < text.size(); ++pos) {
    for (char c : std::string_view("AIQY7")) {
      if (c == text[pos]) continue;
      std::string changed = text;
      changed[pos] = c;
      EXPECT_FALSE(parse_recovery_key(changed).ok()) << changed;
    }
  }
}

}  // namespace
}  // namespace tindlebox
