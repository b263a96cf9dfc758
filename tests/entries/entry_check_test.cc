#include "entries/entry_check.h"

#include <gtest/gtest.h>

#include <string>

#include "entries/entry_operations.h"
#include "entries/phrase_seal.h"
#include "entry_fixtures.h"
#include "support/mnemonic_fixtures.h"

namespace tindlebox {
namespace {

using testing::as_bytes;
using testing::kEnglish12;
using testing::kEnglish24;
using testing::kLegal12;
using Problem = EntryVerdict::Problem;

class EntryCheckTest : public ::testing::Test {
 protected:
  std::string add(std::string_view phrase) {
    EXPECT_TRUE(add_entry(vault_, "Wallet", "bitcoin", as_bytes(phrase)).ok());
    return vault_.records.entries.back().id;
  }

  // An entry sealed directly, for stored contents no add would produce.
  Entry hand_sealed(std::string id, std::string_view phrase, std::uint8_t word_count,
                    std::string language) {
    Entry e = testing::entry_with_id(0, std::move(id));
    e.word_count = word_count;
    e.language = std::move(language);
    auto sealed =
        seal_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e.id, e.chain_id, phrase);
    EXPECT_TRUE(sealed.ok());
    e.phrase_nonce = sealed.value().phrase_nonce;
    e.phrase_ciphertext = sealed.value().phrase_ciphertext;
    return e;
  }

  OpenVault vault_ = testing::make_open_vault(testing::empty_vault_data());
};

TEST_F(EntryCheckTest, EachKindOfDamageHasItsVerdict) {
  add(kEnglish12);
  const Entry& whole = vault_.records.entries.back();
  Entry moved = whole;
  moved.id = std::string(32, 'b');  // the seal binds the id it was made under
  Entry other_profile = whole;
  other_profile.chain_id = "ethereum";  // and the chain profile
  Entry undecodable = whole;
  undecodable.phrase_nonce = "***";
  struct Case {
    const char* what;
    Entry entry;
    Problem problem;
  } cases[] = {
      {"whole", whole, Problem::kNone},
      {"sealed under another id", moved, Problem::kDoesNotOpen},
      {"sealed under another profile", other_profile, Problem::kDoesNotOpen},
      {"nonce not base64", undecodable, Problem::kUnreadable},
      {"24 words stored as 12", hand_sealed(std::string(32, 'c'), kEnglish24, 12, "English"),
       Problem::kWordCount},
      {"English stored as Czech", hand_sealed(std::string(32, 'd'), kLegal12, 12, "Czech"),
       Problem::kLanguage},
      {"a bad checksum",
       hand_sealed(std::string(32, 'e'),
                   std::string(kEnglish12.substr(0, kEnglish12.size() - 5)) + "abandon", 12,
                   "English"),
       Problem::kInvalidPhrase},
  };
  for (const Case& c : cases) {
    const EntryVerdict verdict = check_entry(vault_, c.entry);
    EXPECT_EQ(verdict.problem, c.problem) << c.what;
    if (c.problem == Problem::kWordCount) {
      EXPECT_EQ(verdict.phrase_word_count, 24) << c.what;
    }
    if (c.problem == Problem::kLanguage) {
      EXPECT_EQ(verdict.phrase_language, "English") << c.what;
    }
    if (c.problem == Problem::kInvalidPhrase) {
      EXPECT_EQ(verdict.detail, "BIP39-Phrase ist ungültig: Wortliste oder Prüfsumme stimmt nicht")
          << c.what;
    }
  }
}

// A phrase that parses to the recorded words but is stored in another form than the add
// writes (NFKD, words parted by one space) did not come from this library: it is reported.
TEST_F(EntryCheckTest, APhraseNotInTheFormTheAddWritesIsReported) {
  const std::array<std::uint8_t, 16> zero{};
  const std::string spanish = testing::mnemonic_from_entropy(zero, "Spanish");  // "ábaco" × 11
  std::string composed = spanish;  // NFC: "á" as one code point, not "a" and U+0301
  for (std::size_t at; (at = composed.find("a\xCC\x81")) != std::string::npos;) {
    composed.replace(at, 3, "\xC3\xA1");
  }
  ASSERT_NE(composed, spanish);
  std::string doubled(kEnglish12);
  doubled.insert(doubled.find(' '), " ");
  struct Case {
    const char* what;
    std::string phrase;
    std::string language;
    Problem problem;
  } cases[] = {
      {"as the add writes it", std::string(kEnglish12), "English", Problem::kNone},
      {"Spanish, NFKD", spanish, "Spanish", Problem::kNone},
      {"two spaces between two words", doubled, "English", Problem::kNotCanonical},
      {"a space at the end", std::string(kEnglish12) + " ", "English", Problem::kNotCanonical},
      {"a space at the start", " " + std::string(kEnglish12), "English", Problem::kNotCanonical},
      {"tabs between the words", std::string(kLegal12).replace(5, 1, "\t"), "English",
       Problem::kNotCanonical},
      {"an ideographic space", std::string(kLegal12).replace(5, 1, "\u3000"), "English",
       Problem::kNotCanonical},
      {"Spanish, NFC", composed, "Spanish", Problem::kNotCanonical},
  };
  char id = 'a';
  for (const Case& c : cases) {
    const EntryVerdict verdict =
        check_entry(vault_, hand_sealed(std::string(32, id++), c.phrase, 12, c.language));
    EXPECT_EQ(verdict.problem, c.problem) << c.what;
  }
}

TEST_F(EntryCheckTest, APhraseIsFoundInItsCanonicalFormAndDamagedEntriesAreSkipped) {
  const std::string first = add(kEnglish12);
  add(kLegal12);
  const std::string third = add(kEnglish12);
  vault_.records.entries.push_back(
      hand_sealed(std::string(32, 'f'), "nicht lesbar", 12, "English"));
  Entry moved = vault_.records.entries.front();
  moved.id = std::string(32, 'a');
  vault_.records.entries.push_back(moved);  // does not open: never a match

  const auto found = entries_with_phrase(vault_, as_bytes("  abandon abandon abandon abandon "
                                                          "abandon abandon abandon abandon\t"
                                                          "abandon abandon abandon about\n"));
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), (std::vector<std::string>{first, third}));
  const auto none = entries_with_phrase(vault_, as_bytes(kEnglish24));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  const auto invalid = entries_with_phrase(vault_, as_bytes("abandon abandon"));
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().kind(), ErrorKind::InvalidMnemonic);
}

TEST(EntryFields, TheBoundsOfNameAndProfileAreTheAddsOwn) {
  const auto repeated = [](std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string name;
    std::string chain;
    bool ok;
  } cases[] = {
      {std::string(80, 'n'), "bitcoin", true},
      {"  " + std::string(80, 'n') + "\t", "bitcoin", true},  // White_Space at the ends not counted
      {std::string(81, 'n'), "bitcoin", false},
      {repeated("\xc3\xa4", 80), "b", true},  // characters, not bytes
      {repeated("\xc3\xa4", 81), "b", false},
      {"\xe3\x80\x80", "bitcoin", false},  // only an ideographic space
      {"n", std::string(80, 'c'), true},
      {"n", std::string(81, 'c'), false},
      {"n", " ", false},
  };
  for (const Case& c : cases) {
    const Result<void> checked = check_entry_fields(c.name, c.chain);
    EXPECT_EQ(checked.ok(), c.ok) << c.name.size() << " / " << c.chain.size();
    // The same verdict as the add itself.
    OpenVault vault = testing::make_open_vault(testing::empty_vault_data());
    EXPECT_EQ(add_entry(vault, c.name, c.chain, as_bytes(kEnglish12)).ok(), c.ok);
  }
}

}  // namespace
}  // namespace tindlebox
