// The constant-time lookup against the published lists: every word at its index, 24 at a time
// as validation asks, and nothing that is not a list word byte for byte.
#include "mnemonic/word_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "mnemonic/normalize.h"
#include "support/mnemonic_fixtures.h"

namespace tindlebox::bip39 {
namespace {

// The slot normalize_phrase makes of one word (which is its own NFKD form).
WordSlot slot_of(std::string_view word) {
  const NormalizedPhrase normalized = normalize_phrase(word);
  EXPECT_EQ(normalized.words.size(), 1u) << word;
  return normalized.words.empty() ? WordSlot{} : normalized.words[0];
}

TEST(WordLookupTest, FindsEveryWordAtItsIndex) {
  for (const WordList& list : word_lists()) {
    const auto& published = testing::bip39_words(list.name);
    for (std::size_t first = 0; first < kWordCount; first += kMaxSlotWords) {
      std::vector<WordSlot> words;
      for (std::size_t i = first; i < first + kMaxSlotWords && i < kWordCount; ++i) {
        words.push_back(slot_of(published[i]));
      }
      std::vector<WordIndex> found(words.size());
      find_in_constant_time(list, words, found);
      for (std::size_t k = 0; k < found.size(); ++k) {
        ASSERT_EQ(found[k].found, 1u) << list.name << " " << first + k;
        ASSERT_EQ(found[k].index, first + k) << list.name;
      }
    }
  }
}

TEST(WordLookupTest, FindsNothingButListWords) {
  const std::vector<std::string> misses = {
      "Abandon",
      "abando",
      "abandonn",
      std::string("abandon\0", 8),
      std::string("\0", 1),
      "aaa",
      "zzz",
      "zooo",
      "e\u0301charp",
      "e\u0301charpes",
      "abandonabandonabandonabandonabandonabandon" /* longer than a slot */,
      std::string(40, 'a')};
  for (const WordList& list : word_lists()) {
    std::vector<WordSlot> words;
    for (const std::string& miss : misses) words.push_back(slot_of(miss));
    std::vector<WordIndex> found(words.size());
    find_in_constant_time(list, words, found);
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].found, 0u) << list.name << ": " << misses[k];
      EXPECT_EQ(found[k].index, 0u) << list.name << ": " << misses[k];
    }
  }
}

// Lists of the letters a to z are compared as five-bit letter codes. A byte just outside a-z,
// or one whose low five bits are a letter's ('A', '@', '`', '{'), in any position of a list word
// must not pass for that letter.
TEST(WordLookupTest, BytesNextToTheLettersAreNoLetters) {
  const std::string neighbours = "`{@[AZ^_|~0";
  for (const WordList& list : word_lists()) {
    if (has_non_ascii_word(list)) continue;
    const auto& published = testing::bip39_words(list.name);
    for (std::size_t i = 0; i < kWordCount; i += 61) {
      std::vector<std::string> changed;
      for (std::size_t at = 0; at < published[i].size(); ++at) {
        for (const char neighbour : neighbours) {
          std::string word = published[i];
          word[at] = neighbour;
          changed.push_back(word);
        }
      }
      for (std::size_t first = 0; first < changed.size(); first += kMaxSlotWords) {
        std::vector<WordSlot> words;
        for (std::size_t k = first; k < first + kMaxSlotWords && k < changed.size(); ++k) {
          words.push_back(slot_of(changed[k]));
        }
        std::vector<WordIndex> found(words.size());
        find_in_constant_time(list, words, found);
        for (std::size_t k = 0; k < found.size(); ++k) {
          ASSERT_EQ(found[k].found, 0u) << list.name << ": " << changed[first + k];
        }
      }
    }
  }
}

TEST(WordLookupTest, ListsSayWhichKindOfBytesTheirWordsHave) {
  for (const WordList& list : word_lists()) {
    bool ascii = false;
    bool other = false;
    for (std::size_t i = 0; i < kWordCount; ++i) {
      bool word_ascii = true;
      for (const char c : list.word(i))
        word_ascii = word_ascii && static_cast<unsigned char>(c) < 0x80;
      (word_ascii ? ascii : other) = true;
    }
    EXPECT_EQ(has_ascii_word(list), ascii) << list.name;
    EXPECT_EQ(has_non_ascii_word(list), other) << list.name;
  }
}

}  // namespace
}  // namespace tindlebox::bip39
