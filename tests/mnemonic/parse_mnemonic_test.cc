// parse_mnemonic against the published vectors, phrases in every language built from random
// entropy, the typed forms users produce (NFC, precomposed Hangul, ideographic spaces, stray
// white space), and the rejections in their order.
#include <gtest/gtest.h>
#include <simdjson.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bytes/hex.h"
#include "mnemonic/mnemonic.h"
#include "support/mnemonic_fixtures.h"
#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::bip39_languages;
using testing::mnemonic_from_entropy;

constexpr std::string_view kBadLength = "ungültige Länge";
constexpr std::string_view kNotUtf8 = "Text ist nicht UTF-8";
constexpr std::string_view kBadCount = "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter";
constexpr std::string_view kNoList = "Wortliste oder Prüfsumme stimmt nicht";

constexpr std::string_view kAbandon12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string utf8proc_form(std::string_view text,
                          utf8proc_uint8_t* (*form)(const utf8proc_uint8_t*)) {
  utf8proc_uint8_t* mapped =
      form(reinterpret_cast<const utf8proc_uint8_t*>(std::string(text).c_str()));
  std::string out(reinterpret_cast<const char*>(mapped));
  std::free(mapped);
  return out;
}
std::string nfc(std::string_view text) { return utf8proc_form(text, utf8proc_NFC); }

// The detail of the InvalidMnemonic that parsing `text` ends with ("" if it succeeds).
std::string failure_of(std::string_view text) {
  Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(text));
  if (parsed.ok()) return "";
  EXPECT_EQ(parsed.error().kind(), ErrorKind::InvalidMnemonic);
  return parsed.error().detail();
}

struct VectorCase {
  std::string set;  // key in the vector file: "english", "japanese_bip32JP", …
  bool standard = false;
  std::vector<std::uint8_t> entropy;
  std::string mnemonic;
};

std::vector<VectorCase> published_vectors() {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      testing::read_test_data("vectors/bip39_entropy_mnemonic.json"));
  std::vector<VectorCase> cases;
  for (auto [set, language] : simdjson::dom::object(parser.parse(json)["languages"])) {
    const bool standard = bool(language["bip39_standard_wordlist"]);
    for (simdjson::dom::element c : simdjson::dom::array(language["cases"])) {
      cases.push_back({std::string(set), standard,
                       testing::from_hex(std::string_view(c["entropy"])),
                       std::string(std::string_view(c["mnemonic"]))});
    }
  }
  return cases;
}

// The list each standard vector set is written in.
const std::map<std::string, std::string_view> kListOfSet = {
    {"english", "English"},
    {"chinese_simplified", "SimplifiedChinese"},
    {"chinese_traditional", "TraditionalChinese"},
    {"czech", "Czech"},
    {"french", "French"},
    {"italian", "Italian"},
    {"japanese", "Japanese"},
    {"japanese_bip32JP", "Japanese"},
    {"korean", "Korean"},
    {"portuguese", "Portuguese"},
    {"spanish", "Spanish"},
};

// The first list, in lookup order, in which `entropy` gives the same phrase as in `language`:
// that earlier list is the one a parse must report.
std::string_view first_list_with_same_phrase(std::span<const std::uint8_t> entropy,
                                             std::string_view language) {
  const std::string phrase = mnemonic_from_entropy(entropy, language);
  for (const auto& l : bip39_languages()) {
    if (mnemonic_from_entropy(entropy, l.name) == phrase) return l.name;
  }
  return language;
}

TEST(ParseMnemonicTest, FirstBip39VectorIsEnglish) {
  Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(kAbandon12));
  ASSERT_TRUE(parsed.ok()) << parsed.error().detail();
  EXPECT_EQ(parsed.value().phrase.view(), kAbandon12);
  EXPECT_EQ(parsed.value().language, "English");
  EXPECT_EQ(parsed.value().word_count, 12);
}

TEST(ParseMnemonicTest, PublishedVectorsOfTheTenListsValidateInTheirLanguage) {
  std::size_t checked = 0;
  for (const VectorCase& v : published_vectors()) {
    if (!v.standard) continue;
    const std::string_view list = kListOfSet.at(v.set);
    SCOPED_TRACE(v.set + " " + v.mnemonic);
    Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(v.mnemonic));
    ASSERT_TRUE(parsed.ok()) << parsed.error().detail();
    // The vectors are NFKD or NFC, the Japanese ones separated by U+3000; the canonical phrase is
    // the entropy's phrase in the list, words joined by U+0020.
    EXPECT_EQ(parsed.value().phrase.view(), mnemonic_from_entropy(v.entropy, list));
    EXPECT_EQ(parsed.value().word_count, v.entropy.size() * 3 / 4);
    EXPECT_EQ(parsed.value().language, first_list_with_same_phrase(v.entropy, list));
    ++checked;
  }
  EXPECT_EQ(checked, 11u * 24u);  // ten trezor sets and the bip32JP Japanese set
}

TEST(ParseMnemonicTest, PhraseValidInTwoListsGetsTheEarlierOne) {
  // Four Traditional Chinese vectors (的…在, 歇…裕, 的…性, 歇…佳) use only characters that the
  // Simplified Chinese list has at the same indices: they are Simplified Chinese phrases too.
  std::vector<std::string> earlier;
  for (const VectorCase& v : published_vectors()) {
    if (v.set != "chinese_traditional") continue;
    Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(v.mnemonic));
    ASSERT_TRUE(parsed.ok());
    if (parsed.value().language == "SimplifiedChinese") {
      earlier.push_back(hex_lower(v.entropy));
    } else {
      EXPECT_EQ(parsed.value().language, "TraditionalChinese");
    }
  }
  EXPECT_EQ(earlier, (std::vector<std::string>{
                         "00000000000000000000000000000000",
                         "ffffffffffffffffffffffffffffffffffffffffffffffff",
                         "0000000000000000000000000000000000000000000000000000000000000000",
                         "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"}));
}

TEST(ParseMnemonicTest, PhrasesOfListsOutsideTheTenAreRejected) {
  std::size_t checked = 0;
  for (const VectorCase& v : published_vectors()) {
    if (v.standard) continue;
    EXPECT_EQ(failure_of(v.mnemonic), kNoList) << v.set << " " << v.mnemonic;
    ++checked;
  }
  EXPECT_EQ(checked, 2u * 24u);  // russian, turkish
}

TEST(ParseMnemonicTest, RandomPhrasesInEveryLanguageAndLengthComeBackInTheirLanguage) {
  std::mt19937 rng(20240611);
  for (const auto& language : bip39_languages()) {
    for (std::size_t bytes = 16; bytes <= 32; bytes += 4) {
      for (int draw = 0; draw < 8; ++draw) {
        std::vector<std::uint8_t> entropy(bytes);
        for (auto& b : entropy) b = static_cast<std::uint8_t>(rng());
        const std::string phrase = mnemonic_from_entropy(entropy, language.name);
        SCOPED_TRACE(std::string(language.name) + " " + phrase);
        Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(phrase));
        ASSERT_TRUE(parsed.ok()) << parsed.error().detail();
        EXPECT_EQ(parsed.value().phrase.view(), phrase);
        EXPECT_EQ(parsed.value().language, first_list_with_same_phrase(entropy, language.name));
        EXPECT_EQ(parsed.value().word_count, bytes * 3 / 4);
      }
    }
  }
}

TEST(ParseMnemonicTest, PrecomposedInputIsBroughtToTheListsNfkdForm) {
  std::mt19937 rng(7);
  for (std::string_view language : {"French", "Spanish", "Korean", "Japanese"}) {
    std::vector<std::uint8_t> entropy(32);
    for (auto& b : entropy) b = static_cast<std::uint8_t>(rng());
    const std::string phrase = mnemonic_from_entropy(entropy, language);
    const std::string typed = nfc(phrase);  // é as one code point, Hangul as syllables, が as one
    ASSERT_NE(typed, phrase) << language;
    Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(typed));
    ASSERT_TRUE(parsed.ok()) << language << ": " << parsed.error().detail();
    EXPECT_EQ(parsed.value().language, language);
    EXPECT_EQ(parsed.value().phrase.view(), phrase);
  }
}

TEST(ParseMnemonicTest, JapaneseWithIdeographicSpacesIsJoinedBySingleSpaces) {
  const std::vector<std::uint8_t> entropy(16, 0x7f);
  const std::string typed = mnemonic_from_entropy(entropy, "Japanese", "\u3000");
  Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(typed));
  ASSERT_TRUE(parsed.ok()) << parsed.error().detail();
  EXPECT_EQ(parsed.value().language, "Japanese");
  EXPECT_EQ(parsed.value().phrase.view(), mnemonic_from_entropy(entropy, "Japanese", " "));
}

TEST(ParseMnemonicTest, WhiteSpaceAroundAndBetweenWordsCollapsesToSingleSpaces) {
  const std::vector<std::string> separators = {
      "  ",     "\t",     "\n",     "\r\n",   "\u3000", "\u00A0", "\u0085",   "\u1680",
      "\u2000", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\x0B\x0C", " \t\u3000\n "};
  for (const std::string& sep : separators) {
    std::string typed = sep;
    for (std::size_t pos = 0, next; pos <= kAbandon12.size(); pos = next + 1) {
      next = std::min(kAbandon12.find(' ', pos), kAbandon12.size());
      typed.append(kAbandon12.substr(pos, next - pos));
      typed.append(sep);
    }
    Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(typed));
    ASSERT_TRUE(parsed.ok()) << hex_lower(testing::bytes_of(sep));
    EXPECT_EQ(parsed.value().phrase.view(), kAbandon12);
  }
}

TEST(ParseMnemonicTest, CompatibilityFormsOfLettersAreAccepted) {
  // Fullwidth Latin letters decompose (NFKD) to ASCII ones.
  std::string typed = kAbandon12.data();
  const std::string fullwidth_about = "\uFF41\uFF42\uFF4F\uFF55\uFF54";
  typed.replace(typed.size() - 5, 5, fullwidth_about);
  Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes(typed));
  ASSERT_TRUE(parsed.ok()) << parsed.error().detail();
  EXPECT_EQ(parsed.value().phrase.view(), kAbandon12);
}

TEST(ParseMnemonicTest, RejectionsAndTheirDetails) {
  const std::string abandon11 = std::string(kAbandon12.substr(0, kAbandon12.rfind(' ')));
  const std::string abandon13 = std::string(kAbandon12) + " abandon";
  std::string abandon25;
  for (int i = 0; i < 25; ++i) abandon25 += "abandon ";
  std::string padded4096(kAbandon12);
  padded4096.resize(4096, ' ');
  std::string capitalised(kAbandon12);
  capitalised[0] = 'A';
  std::string broken_checksum(kAbandon12);
  broken_checksum.replace(broken_checksum.rfind(' ') + 1, std::string::npos, "zoo");

  const struct {
    std::string name;
    std::string input;
    std::string_view detail;  // "" for accepted
  } cases[] = {
      {"empty", "", kBadLength},
      {"4096 bytes", padded4096, ""},
      {"4097 bytes", padded4096 + " ", kBadLength},
      {"4097 bytes, not UTF-8", std::string(4097, '\xFF'), kBadLength},
      {"lone continuation byte", "\x80" + std::string(kAbandon12), kNotUtf8},
      {"overlong space", std::string(kAbandon12) + "\xC0\xA0", kNotUtf8},
      {"surrogate", std::string(kAbandon12) + " \xED\xA0\x80", kNotUtf8},
      {"truncated sequence", std::string(kAbandon12) + "\xE3\x80", kNotUtf8},
      {"only white space", " \t\u3000\n", kBadCount},
      {"11 words", abandon11, kBadCount},
      {"13 words", abandon13, kBadCount},
      {"25 words", abandon25, kBadCount},
      // U+200B and U+180E are not White_Space: they glue two words into one.
      {"zero width space", "abandon\u200B" + abandon11, kBadCount},
      {"mongolian vowel separator", "abandon\u180E" + abandon11, kBadCount},
      {"13 words none in a list", "x x x x x x x x x x x x x", kBadCount},
      {"capitalised word", capitalised, kNoList},
      {"checksum broken by a list word", broken_checksum, kNoList},
      {"no list word at all", "x x x x x x x x x x x x", kNoList},
      {"prefix of a word", "aban" + std::string(kAbandon12.substr(7)), kNoList},
      {"NUL inside a word", std::string("abandon\0", 8) + std::string(kAbandon12.substr(7)),
       kNoList},
      // ábaco is Spanish word 0, as abandon is English word 0.
      {"words of two lists", "a\u0301baco" + std::string(kAbandon12.substr(7)), kNoList},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(c.input), c.detail) << c.name;
  }
}

TEST(ParseMnemonicTest, EveryChecksumBitCounts) {
  // The last word carries the checksum in its low word_count / 3 bits; flipping any one of them
  // leaves a phrase of list words whose checksum no longer matches.
  std::mt19937 rng(99);
  const auto& words = testing::bip39_words("English");
  for (std::size_t bytes = 16; bytes <= 32; bytes += 4) {
    std::vector<std::uint8_t> entropy(bytes);
    for (auto& b : entropy) b = static_cast<std::uint8_t>(rng());
    const std::string phrase = mnemonic_from_entropy(entropy, "English");
    const std::size_t last_start = phrase.rfind(' ') + 1;
    const auto last = static_cast<std::size_t>(
        std::find(words.begin(), words.end(), phrase.substr(last_start)) - words.begin());
    ASSERT_EQ(failure_of(phrase), "");
    for (std::size_t bit = 0; bit < bytes * 8 / 32; ++bit) {
      const std::string flipped = phrase.substr(0, last_start) + words[last ^ (1u << bit)];
      EXPECT_EQ(failure_of(flipped), kNoList) << bytes << " bytes, checksum bit " << bit;
    }
  }
}

TEST(ParseMnemonicTest, ErrorMessageCarriesTheDetail) {
  Result<ParsedMnemonic> parsed = parse_mnemonic(as_bytes("abandon"));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(error_message(parsed.error()),
            "BIP39-Phrase ist ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter");
}

}  // namespace
}  // namespace tindlebox
