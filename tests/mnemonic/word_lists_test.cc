// The compiled word lists against the published files: digests, size, NFKD form, lookup.
#include "mnemonic/word_lists.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <utf8proc.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bytes/hex.h"
#include "support/mnemonic_fixtures.h"

namespace tindlebox::bip39 {
namespace {

// SHA-256 of each file under data/bip39, as published with the lists.
const std::map<std::string_view, std::string_view> kPublishedDigests = {
    {"English", "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda"},
    {"SimplifiedChinese", "5c5942792bd8340cb8b27cd592f1015edf56a8c5b26276ee18a482428e7c5726"},
    {"TraditionalChinese", "417b26b3d8500a4ae3d59717d7011952db6fc2fb84b807f3f94ac734e89c1b5f"},
    {"Czech", "7e80e161c3e93d9554c2efb78d4e3cebf8fc727e9c52e03b83b94406bdcc95fc"},
    {"French", "ebc3959ab7801a1df6bac4fa7d970652f1df76b683cd2f4003c941c63d517e59"},
    {"Italian", "d392c49fdb700a24cd1fceb237c1f65dcc128f6b34a8aacb58b59384b5c648c2"},
    {"Japanese", "2eed0aef492291e061633d7ad8117f1a2b03eb80a29d0e4e3117ac2528d05ffd"},
    {"Korean", "9e95f86c167de88f450f0aaf89e87f6624a57f973c67b516e338e8e8b8897f60"},
    {"Portuguese", "2685e9c194c82ae67e10ba59d9ea5345a23dc093e92276fc5361f6667d79cd3f"},
    {"Spanish", "46846a5a0139d1e3cb77293e521c2865f7bcdb82c44e8d0a06a2cd0ecba48c0b"},
};

std::string sha256_hex(std::string_view text) {
  std::uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return hex_lower(digest);
}

std::string nfkd(std::string_view text) {
  utf8proc_uint8_t* mapped =
      utf8proc_NFKD(reinterpret_cast<const utf8proc_uint8_t*>(std::string(text).c_str()));
  std::string out(reinterpret_cast<const char*>(mapped));
  std::free(mapped);
  return out;
}

TEST(WordListsTest, NamesAndOrderOfLookup) {
  const auto& lists = word_lists();
  ASSERT_EQ(lists.size(), testing::bip39_languages().size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(lists[i].name, testing::bip39_languages()[i].name);
  }
}

TEST(WordListsTest, CompiledWordsHaveThePublishedDigests) {
  for (const WordList& list : word_lists()) {
    std::string joined;
    for (std::size_t i = 0; i < kWordCount; ++i) {
      joined.append(list.word(i));
      joined.push_back('\n');
    }
    EXPECT_EQ(sha256_hex(joined), kPublishedDigests.at(list.name)) << list.name;
  }
}

TEST(WordListsTest, EveryWordIsDistinctNonEmptyAndItsOwnNfkd) {
  for (const WordList& list : word_lists()) {
    EXPECT_TRUE(has_valid_layout(list)) << list.name;
    for (std::size_t i = 0; i < kWordCount; ++i) {
      const std::string_view word = list.word(i);
      ASSERT_FALSE(word.empty()) << list.name << " " << i;
      EXPECT_EQ(word.find_first_of(" \n"), std::string_view::npos) << list.name << " " << i;
      EXPECT_EQ(nfkd(word), word) << list.name << " " << i;
    }
  }
}

TEST(WordListsTest, FindsEveryWordAtItsIndex) {
  for (const WordList& list : word_lists()) {
    const auto& published = testing::bip39_words(list.name);
    for (std::size_t i = 0; i < kWordCount; ++i) {
      ASSERT_EQ(list.find(published[i]), std::optional<std::uint16_t>(i)) << list.name << " " << i;
    }
  }
}

TEST(WordListsTest, FindIsExact) {
  const WordList& english = word_lists()[0];
  for (std::string_view word : {"", "Abandon", "abando", "abandonn", "abandon ", " abandon",
                                "zoo\n", "zooo", "aaa", "zzz", "\u00E9"}) {
    EXPECT_FALSE(english.find(word).has_value()) << word;
  }
  EXPECT_EQ(english.find("zoo"), std::optional<std::uint16_t>(2047));
  // NFC "é" is not the list's NFKD "e" + U+0301.
  const WordList& french = word_lists()[4];
  EXPECT_TRUE(french.find("e\u0301charpe").has_value());
  EXPECT_FALSE(french.find("\u00E9charpe").has_value());
}

}  // namespace
}  // namespace tindlebox::bip39
