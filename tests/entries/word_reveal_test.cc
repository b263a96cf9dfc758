/*
 * Asks for one word of a stored phrase by entry id and position, and checks which word or error
 * comes back. Entries get into the vault in two ways: add goes through add_entry, while
 * hand_sealed seals any text with any word count and leaves it to the caller to store the entry.
 * reveal_word has to match the id, hold the position against the stored count, open the seal and
 * split the text; the last test fixes that order by making several steps fail at once.
 */
#include "entries/word_reveal.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "entries/entry_operations.h"
#include "entries/phrase_seal.h"
#include "entry_fixtures.h"
#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::as_bytes;
using testing::kEnglish12;
using testing::make_open_vault;

// The published phrase for `entropy_hex` in the vector file's list `language`.
std::string vector_mnemonic(const std::string& language, const std::string& entropy_hex) {
  // The elements and string views below point into this parser's buffers, so the phrase is
  // returned as a copy that outlives it.
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      testing::read_test_data("vectors/bip39_entropy_mnemonic.json"));
  simdjson::dom::element root = parser.parse(json);
  for (simdjson::dom::element c : root["languages"][language]["cases"].get_array()) {
    if (std::string_view(c["entropy"]) == entropy_hex)
      return std::string(std::string_view(c["mnemonic"]));
  }
  ADD_FAILURE() << "no vector " << language << " " << entropy_hex;
  return {};
}

// Runs of separators are not merged: two in a row give an empty word, and an empty text gives one
// empty word. The text after the last separator is added after the loop, so n separators give n +
// 1 words.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;) {
    words.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  words.push_back(text.substr(start));
  return words;
}

std::string text_of(const SecretBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class WordRevealTest : public ::testing::Test {
 protected:
  // Adds the phrase the way nativeAddEntry does and returns the new entry's id.
  std::string add(std::string_view phrase) {
    auto file = add_entry(vault_, "Wallet", "bitcoin", as_bytes(phrase));
    EXPECT_TRUE(file.ok());
    return vault_.records.entries.back().id;
  }

  // An entry sealed directly, for stored contents no add would produce.
  Entry hand_sealed(std::string id, std::string_view phrase, std::uint8_t word_count) {
    Entry e = testing::entry_with_id(0, std::move(id));
    e.word_count = word_count;
    // The id and chain id are bound into the seal, so both must be final by now. The word count is
    // not bound and may contradict the phrase.
    auto sealed =
        seal_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e.id, e.chain_id, phrase);
    EXPECT_TRUE(sealed.ok());
    e.phrase_nonce = sealed.value().phrase_nonce;
    e.phrase_ciphertext = sealed.value().phrase_ciphertext;
    return e;
  }

  void expect_error(std::string_view id, std::uint32_t position, ErrorKind kind,
                    const std::string& detail = {}) {
    auto word = reveal_word(vault_, id, position);
    ASSERT_FALSE(word.ok()) << id << " @" << position;
    EXPECT_EQ(word.error().kind(), kind) << id << " @" << position;
    EXPECT_EQ(word.error().detail(), detail) << id << " @" << position;
  }

  OpenVault vault_ = make_open_vault(testing::empty_vault_data());
};

TEST_F(WordRevealTest, RevealsEveryWordInOrder) {
  const std::vector<std::pair<std::string, std::string>> phrases = {
      {"english", "7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f"},
      {"english", "8080808080808080808080808080808080808080808080808080808080808080"},
      {"spanish", "8080808080808080808080808080808080808080808080808080808080808080"},
  };
  for (const auto& [language, entropy] : phrases) {
    const std::string phrase = vector_mnemonic(language, entropy);
    const std::vector<std::string> words = split(phrase, " ");
    const std::string id = add(phrase);
    // Taken after the add, so the comparison below covers only what the reveals do to the records.
    const VaultData before = vault_.records;
    for (std::uint32_t i = 0; i < words.size(); ++i) {
      auto word = reveal_word(vault_, id, i);
      ASSERT_TRUE(word.ok()) << language << " @" << i;
      EXPECT_EQ(text_of(word.value()), words[i]) << language << " @" << i;
    }
    expect_error(id, static_cast<std::uint32_t>(words.size()), ErrorKind::InvalidInput,
                 detail_text::kWordPosition);
    EXPECT_EQ(vault_.records, before);  // no time stamp moves
  }
}

// Typed in NFC with ideographic spaces; each word comes back alone, in NFKD as stored.
TEST_F(WordRevealTest, JapaneseWordsComeBackWithoutSeparatorInNfkd) {
  const std::string entropy = "7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f";
  const std::string typed = vector_mnemonic("japanese_bip32JP", entropy);
  const std::vector<std::string> nfkd_words = split(vector_mnemonic("japanese", entropy), "\u3000");
  ASSERT_EQ(nfkd_words.size(), 24u);
  const std::string id = add(typed);
  // No language was passed to add_entry, so it must have been found from the words.
  EXPECT_EQ(vault_.records.entries.back().language, "Japanese");
  int differs_from_typed = 0;
  const std::vector<std::string> typed_words = split(typed, "\u3000");
  for (std::uint32_t i = 0; i < 24; ++i) {
    auto word = reveal_word(vault_, id, i);
    ASSERT_TRUE(word.ok()) << i;
    EXPECT_EQ(text_of(word.value()), nfkd_words[i]) << i;
    differs_from_typed += text_of(word.value()) != typed_words[i];
  }
  EXPECT_GT(differs_from_typed, 0);  // the vector really exercises the normalization
}

TEST_F(WordRevealTest, PositionMustBeBelowTheStoredWordCount) {
  const std::string id = add(kEnglish12);
  // 12 is the first position past the end. 256 would become the valid position 0 if it were cut to
  // the 8 bits of the word count, and values from 0x80000000 up would turn negative as signed
  // 32-bit numbers and pass a "less than 12" test.
  for (std::uint32_t position :
       {12u, 13u, 24u, 255u, 256u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    expect_error(id, position, ErrorKind::InvalidInput, detail_text::kWordPosition);
  }
  EXPECT_EQ(text_of(reveal_word(vault_, id, 11).value()), "about");
}

TEST_F(WordRevealTest, StoredWordCountDecidesNotTheOpenedPhrase) {
  // More words claimed than stored: the missing ones are a format error.
  vault_.records.entries.push_back(hand_sealed("long", kEnglish12, 24));
  EXPECT_EQ(text_of(reveal_word(vault_, "long", 11).value()), "about");
  // These positions pass the check against the claimed 24, and only the split of the opened phrase
  // shows that the word is missing. Position 24 fails the count check itself, hence the other
  // error and its detail.
  for (std::uint32_t position = 12; position < 24; ++position) {
    expect_error("long", position, ErrorKind::InvalidFormat);
  }
  expect_error("long", 24, ErrorKind::InvalidInput, detail_text::kWordPosition);
  // Fewer claimed than stored: the later words cannot be revealed.
  vault_.records.entries.push_back(hand_sealed("short", kEnglish12, 3));
  EXPECT_EQ(text_of(reveal_word(vault_, "short", 2).value()), "abandon");
  expect_error("short", 3, ErrorKind::InvalidInput, detail_text::kWordPosition);
}

TEST_F(WordRevealTest, WordsAreSplitAtWhiteSpaceRuns) {
  vault_.records.entries.push_back(
      hand_sealed("odd", "\u3000 eins\t\tzwei\u00A0drei\u2029\nvier ", 5));
  const std::vector<std::string> expected = {"eins", "zwei", "drei", "vier"};
  for (std::uint32_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(text_of(reveal_word(vault_, "odd", i).value()), expected[i]);
  }
  // The count of 5 lets position 4 through to the split, where the trailing space must not yield
  // an empty fifth word.
  expect_error("odd", 4, ErrorKind::InvalidFormat);
}

TEST_F(WordRevealTest, TheFirstEntryWithTheIdIsRevealed) {
  vault_.records.entries.push_back(hand_sealed("same", "erstes zweites", 12));
  vault_.records.entries.push_back(hand_sealed("same", "drittes viertes", 12));
  // Taking the last match instead would give "viertes".
  EXPECT_EQ(text_of(reveal_word(vault_, "same", 1).value()), "zweites");
}

TEST_F(WordRevealTest, IdMustMatchByteForByte) {
  const std::string id = add(kEnglish12);
  std::string upper = id;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const std::string& wrong : {upper, id + " ", " " + id, id.substr(1), std::string()}) {
    // An id without letters is unchanged by upper-casing and would rightly be found, so it is
    // skipped.
    if (wrong == id) continue;
    expect_error(wrong, 0, ErrorKind::EntryNotFound);
  }
}

TEST_F(WordRevealTest, ChecksIdThenPositionThenTheSeal) {
  Entry broken = hand_sealed("broken", kEnglish12, 12);
  broken.phrase_nonce += "=";
  Entry moved = hand_sealed("moved", kEnglish12, 12);
  moved.chain_id = "ethereum";
  // "missing" at 99 could fail on position too, so EntryNotFound shows that the id comes first.
  // Position 12 of 12 words gives InvalidInput although both seals are bad. Position 0 reaches the
  // seal, where the added '=' spoils the nonce text and the changed chain id the tag.
  vault_.records.entries = {broken, moved};
  expect_error("missing", 99, ErrorKind::EntryNotFound);
  expect_error("broken", 12, ErrorKind::InvalidInput, detail_text::kWordPosition);
  expect_error("broken", 0, ErrorKind::InvalidFormat);
  expect_error("moved", 12, ErrorKind::InvalidInput, detail_text::kWordPosition);
  expect_error("moved", 0, ErrorKind::Tampered);
}

}  // namespace
}  // namespace tindlebox
