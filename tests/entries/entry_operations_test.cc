#include "entries/entry_operations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entries/phrase_seal.h"
#include "entry_fixtures.h"
#include "support/not_utf8.h"
#include "support/seams.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

using testing::as_bytes;
using testing::entry_with_id;
using testing::kEnglish12;
using testing::kEnglish24;
using testing::kLegal12;
using testing::make_open_vault;
using testing::make_test_entry;
using testing::open_file;

constexpr std::int64_t kNow = 1750000000;
constexpr const char* kNameRule = "Name muss 1 bis 80 Zeichen lang sein";
constexpr const char* kChainRule = "Chain-Profil ist ungültig";
constexpr const char* kEntryLimit = "Vault hat die Höchstzahl von 100000 Einträgen erreicht";

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

bool is_lower_hex_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class EntryOperationsTest : public ::testing::Test {
 protected:
  Result<ChangedVault> add(std::string_view name, std::string_view chain, std::string_view phrase) {
    return add_entry(vault_, name, chain, as_bytes(phrase));
  }

  OpenVault vault_ = make_open_vault(testing::empty_vault_data());
  testing::FixedClock clock_{kNow};
  testing::ScopedClock scoped_clock_{clock_};
};

TEST_F(EntryOperationsTest, AddReturnsAFileThatHoldsTheNewEntryLast) {
  vault_.records.entries.push_back(make_test_entry(1));
  const VaultData before = vault_.records;
  auto file = add("Haupt-Wallet", "bitcoin", kEnglish12);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value().file.size(), 65744u);

  const VaultData read = open_file(file.value().file, vault_);
  EXPECT_EQ(read, vault_.records);  // the open vault is what the file holds
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0], before.entries[0]);
  EXPECT_EQ(read.created_at, before.created_at);
  EXPECT_EQ(read.updated_at, std::uint64_t{kNow});
  const Entry& e = read.entries.back();
  EXPECT_TRUE(is_lower_hex_id(e.id)) << e.id;
  EXPECT_EQ(e.name, "Haupt-Wallet");
  EXPECT_EQ(e.chain_id, "bitcoin");
  EXPECT_EQ(e.word_count, 12);
  EXPECT_EQ(e.language, "English");
  EXPECT_EQ(e.created_at, std::uint64_t{kNow});
  EXPECT_EQ(e.last_verified_at, e.created_at);

  auto phrase = open_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e);
  ASSERT_TRUE(phrase.ok());
  EXPECT_EQ(phrase.value().view(), kEnglish12);
}

// A clock that moves on at every reading.
class TickingClock : public test_seam::ClockSource {
 public:
  std::int64_t seconds_since_epoch() override { return next_++; }

 private:
  std::int64_t next_ = kNow;
};

TEST_F(EntryOperationsTest, OneClockReadingStampsEntryAndVault) {
  TickingClock ticking;
  testing::ScopedClock scoped(ticking);
  ASSERT_TRUE(add("Wallet", "bitcoin", kEnglish12).ok());
  const Entry& e = vault_.records.entries.back();
  EXPECT_EQ(e.created_at, e.last_verified_at);
  EXPECT_EQ(vault_.records.updated_at, e.created_at);
}

TEST_F(EntryOperationsTest, StoresTheCanonicalPhraseAndItsLanguage) {
  auto file = add("Wallet", "bitcoin",
                  "\u3000 abandon\tabandon abandon  abandon abandon abandon abandon abandon\n"
                  "abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                  "abandon abandon abandon abandon abandon abandon art \r\n");
  ASSERT_TRUE(file.ok());
  const Entry& e = vault_.records.entries.back();
  EXPECT_EQ(e.word_count, 24);
  EXPECT_EQ(e.language, "English");
  auto phrase = open_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e);
  ASSERT_TRUE(phrase.ok());
  EXPECT_EQ(phrase.value().view(), kEnglish24);
}

// The id is the first 16 random bytes drawn, two lowercase digits each, in the order drawn.
TEST_F(EntryOperationsTest, IdIsTheHexOfTheFirstSixteenRandomBytes) {
  testing::CountingRandom counting;
  testing::ScopedRandom scoped(counting);
  ASSERT_TRUE(add("Wallet", "bitcoin", kEnglish12).ok());
  EXPECT_EQ(vault_.records.entries.back().id, "000102030405060708090a0b0c0d0e0f");
}

TEST_F(EntryOperationsTest, TwoAddsOfOnePhraseGiveTwoEntries) {
  ASSERT_TRUE(add("Wallet", "bitcoin", kEnglish12).ok());
  auto file = add("Wallet", "bitcoin", kEnglish12);
  ASSERT_TRUE(file.ok());
  const VaultData read = open_file(file.value().file, vault_);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_NE(read.entries[0].id, read.entries[1].id);
  EXPECT_NE(read.entries[0].phrase_nonce, read.entries[1].phrase_nonce);
  EXPECT_NE(read.entries[0].phrase_ciphertext, read.entries[1].phrase_ciphertext);
  EXPECT_TRUE(is_lower_hex_id(read.entries[0].id) && is_lower_hex_id(read.entries[1].id));
}

// Name, then chain profile, then phrase: the first failing check decides. The random source
// fails throughout, so every one of these checks also comes before the id is drawn.
// An add that must fail, and how.
struct RefusedAdd {
  std::string name;
  std::string chain;
  std::string phrase;
  ErrorKind kind;
  std::string detail;
};

TEST_F(EntryOperationsTest, ChecksNameThenChainThenPhrase) {
  using Case = RefusedAdd;
  const std::string bad_chain = repeat("x", 81);
  const std::string bad_phrase = "abandon abandon";
  const std::vector<Case> cases = {
      {"", "", "", ErrorKind::InvalidInput, kNameRule},
      {" \t\u3000\n", bad_chain, bad_phrase, ErrorKind::InvalidInput, kNameRule},
      {repeat("ä", 81), "", bad_phrase, ErrorKind::InvalidInput, kNameRule},
      {"Wallet", "", bad_phrase, ErrorKind::InvalidInput, kChainRule},
      {"Wallet", "\u3000\u00A0", "", ErrorKind::InvalidInput, kChainRule},
      {"Wallet", bad_chain, std::string(kEnglish12), ErrorKind::InvalidInput, kChainRule},
      {"Wallet", "bitcoin", bad_phrase, ErrorKind::InvalidMnemonic,
       "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter"},
      {"Wallet", "bitcoin", "", ErrorKind::InvalidMnemonic, "ungültige Länge"},
      {"Wallet", "bitcoin", "\xFF", ErrorKind::InvalidMnemonic, "Text ist nicht UTF-8"},
      {"Wallet", "bitcoin", std::string(kEnglish12.substr(0, kEnglish12.size() - 5)) + "abandon",
       ErrorKind::InvalidMnemonic, "Wortliste oder Prüfsumme stimmt nicht"},
      {"Wallet", "bitcoin", std::string(kEnglish12), ErrorKind::RandomUnavailable, ""},
  };
  testing::FailingRandom failing(1);
  testing::ScopedRandom scoped(failing);
  const VaultData before = vault_.records;
  for (const Case& c : cases) {
    auto file = add(c.name, c.chain, c.phrase);
    ASSERT_FALSE(file.ok()) << c.name << " / " << c.chain << " / " << c.phrase;
    EXPECT_EQ(file.error().kind(), c.kind) << c.name << " / " << c.chain;
    EXPECT_EQ(file.error().detail(), c.detail) << c.name << " / " << c.chain;
    EXPECT_EQ(vault_.records, before);
  }
  EXPECT_EQ(failing.calls(), 1);  // only the last case got as far as drawing the id
}

// Bytes that are not UTF-8 in any field are refused before anything changes, so that no add can
// return a file whose payload the reader refuses; the vault still takes and lists an entry.
TEST_F(EntryOperationsTest, TextsThatAreNotUtf8AreRefusedInEveryField) {
  const VaultData before = vault_.records;
  for (const std::string_view bad : testing::kNotUtf8) {
    // Built by append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
    const std::string inside = std::string("M").append(bad).append("ller");
    SCOPED_TRACE(inside);
    const std::vector<RefusedAdd> cases = {
        {inside, "bitcoin", std::string(kEnglish12), ErrorKind::InvalidInput, kNameRule},
        {std::string(" ").append(bad), "bitcoin", std::string(kEnglish12), ErrorKind::InvalidInput,
         kNameRule},
        {"Wallet", inside, std::string(kEnglish12), ErrorKind::InvalidInput, kChainRule},
        {"Wallet", std::string(bad) + "\t", std::string(kEnglish12), ErrorKind::InvalidInput,
         kChainRule},
        {"Wallet", "bitcoin", std::string(kEnglish12) + std::string(bad),
         ErrorKind::InvalidMnemonic, "Text ist nicht UTF-8"},
    };
    for (const RefusedAdd& c : cases) {
      auto file = add(c.name, c.chain, c.phrase);
      ASSERT_FALSE(file.ok());
      EXPECT_EQ(file.error().kind(), c.kind);
      EXPECT_EQ(file.error().detail(), c.detail);
      EXPECT_EQ(vault_.records, before);
    }
  }
  auto file = add("M\u00fcller", "bitcoin", kEnglish12);
  ASSERT_TRUE(file.ok());
  const VaultData read = open_file(file.value().file, vault_);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].name, "M\u00fcller");
}

TEST_F(EntryOperationsTest, LimitsApplyAfterTrimming) {
  struct Case {
    std::string name;
    std::string chain;
    bool accepted;
    std::string stored_name;
    std::string stored_chain;
  };
  const std::string a80 = repeat("ä", 80);
  const std::string emoji80 = repeat("\xF0\x9F\x94\x91", 80);  // 320 bytes
  const std::string x80 = repeat("x", 80);
  const std::string u40 = repeat("ü", 40);
  const std::vector<Case> cases = {
      {a80, "bitcoin", true, a80, "bitcoin"},
      {repeat("ä", 81), "bitcoin", false, "", ""},
      {" \t" + a80 + "\u3000\n", "bitcoin", true, a80, "bitcoin"},
      {emoji80, "bitcoin", true, emoji80, "bitcoin"},
      {"x", x80, true, "x", x80},
      {"x", repeat("x", 81), false, "", ""},
      {"x", "\u2028" + x80 + " \u205F", true, "x", x80},
      {"x", u40, true, "x", u40},
      {"x", repeat("ü", 41), false, "", ""},  // 41 characters, 82 bytes
      {"\u3000Mein  Wallet\u3000", "\u00A0eth main\t", true, "Mein  Wallet", "eth main"},
      {"\u200BWallet", "bitcoin", true, "\u200BWallet", "bitcoin"},  // ZWSP is no White_Space
  };
  for (const Case& c : cases) {
    auto file = add(c.name, c.chain, kEnglish12);
    ASSERT_EQ(file.ok(), c.accepted) << c.name << " / " << c.chain;
    if (!c.accepted) {
      EXPECT_EQ(file.error().kind(), ErrorKind::InvalidInput);
      continue;
    }
    const Entry& e = vault_.records.entries.back();
    EXPECT_EQ(e.name, c.stored_name);
    EXPECT_EQ(e.chain_id, c.stored_chain);
    // The phrase is bound to the stored (trimmed) chain profile.
    EXPECT_TRUE(open_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e).ok());
  }
}

TEST_F(EntryOperationsTest, DeleteRemovesEveryEntryWithTheIdAndKeepsTheRest) {
  const std::string dup = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  auto& entries = vault_.records.entries;
  entries = {entry_with_id(0, dup), make_test_entry(1), entry_with_id(2, dup),
             make_test_entry(3),    make_test_entry(4), entry_with_id(5, dup)};
  const std::vector<Entry> expected = {entries[1], entries[3], entries[4]};

  auto file = delete_entry(vault_, dup);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(vault_.records.updated_at, std::uint64_t{kNow});
  EXPECT_EQ(open_file(file.value().file, vault_), vault_.records);

  auto again = delete_entry(vault_, dup);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind(), ErrorKind::EntryNotFound);
}

TEST_F(EntryOperationsTest, DeleteMatchesTheIdByteForByte) {
  ASSERT_TRUE(add("Wallet", "bitcoin", kEnglish12).ok());
  clock_.set(kNow + 60);
  const VaultData before = vault_.records;
  const std::string id = before.entries[0].id;
  std::string upper = id;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, id);  // 16 random bytes without a hex letter are beyond unlikely
  for (const std::string& wrong :
       {upper, id + " ", " " + id, id.substr(0, 31), id + "0", std::string(), id + '\0'}) {
    auto file = delete_entry(vault_, wrong);
    ASSERT_FALSE(file.ok()) << wrong;
    EXPECT_EQ(file.error().kind(), ErrorKind::EntryNotFound);
    EXPECT_EQ(vault_.records, before);
  }
}

TEST_F(EntryOperationsTest, DeletingTheLastEntryLeavesAnEmptyVault) {
  ASSERT_TRUE(add("Wallet", "bitcoin", kEnglish12).ok());
  const std::string id = vault_.records.entries[0].id;
  clock_.set(kNow + 5);
  auto file = delete_entry(vault_, id);
  ASSERT_TRUE(file.ok());
  const VaultData read = open_file(file.value().file, vault_);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_EQ(read.updated_at, std::uint64_t{kNow + 5});
}

// A failed seal takes the change back: the open vault stays equal to the last file handed out,
// and the next file holds only what succeeded.
TEST_F(EntryOperationsTest, FailedAddLeavesTheOpenVaultAsItWas) {
  vault_.records.entries.push_back(make_test_entry(7));
  const VaultData before = vault_.records;
  clock_.set(kNow + 100);
  // Draws of an add: the id, the phrase nonce, then the seal's padding and payload nonce.
  int fail_at = 1;
  for (;; ++fail_at) {
    testing::FailingRandom failing(fail_at);
    testing::ScopedRandom scoped(failing);
    auto file = add("Wallet", "bitcoin", kEnglish12);
    if (file.ok()) break;
    EXPECT_EQ(file.error().kind(), ErrorKind::RandomUnavailable);
    EXPECT_EQ(vault_.records, before) << "failing at draw " << fail_at;
    ASSERT_LT(fail_at, 10);
  }
  EXPECT_GE(fail_at, 4);  // at least two failures came from inside the seal
  ASSERT_EQ(vault_.records.entries.size(), 2u);
  EXPECT_EQ(vault_.records.entries[0], before.entries[0]);
}

TEST_F(EntryOperationsTest, FailedDeleteRestoresEveryEntryInPlace) {
  const std::string dup = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
  auto& entries = vault_.records.entries;
  entries = {entry_with_id(0, dup), make_test_entry(1), entry_with_id(2, dup),
             make_test_entry(3),    make_test_entry(4), entry_with_id(5, dup),
             entry_with_id(6, dup)};
  const VaultData before = vault_.records;
  {
    testing::FailingRandom failing(1);
    testing::ScopedRandom scoped(failing);
    auto file = delete_entry(vault_, dup);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().kind(), ErrorKind::RandomUnavailable);
    EXPECT_GE(failing.calls(), 1);
  }
  EXPECT_EQ(vault_.records, before);
  // Only one entry and it is removed: the restore puts it back at the only place.
  entries = {entry_with_id(9, dup)};
  const VaultData single = vault_.records;
  {
    testing::FailingRandom failing(2);
    testing::ScopedRandom scoped(failing);
    ASSERT_FALSE(delete_entry(vault_, dup).ok());
  }
  EXPECT_EQ(vault_.records, single);
}

// A vault whose JSON is just under the largest bucket: it still seals, one more entry does not.
TEST_F(EntryOperationsTest, AddThatNoLongerFitsTheFormatIsTakenBack) {
  constexpr std::size_t kMaxJson = 67108856;
  Entry big = make_test_entry(1);
  big.phrase_ciphertext.clear();
  vault_.records.entries.push_back(big);
  SecretBytes json;
  ASSERT_TRUE(write_vault_json(vault_.records, json).ok());
  vault_.records.entries[0].phrase_ciphertext = std::string(kMaxJson - 200 - json.size(), 'B');
  json.clear();
  ASSERT_TRUE(write_vault_json(vault_.records, json).ok());
  ASSERT_EQ(json.size(), kMaxJson - 200);
  json = SecretBytes();

  const VaultData before = vault_.records;
  auto file = add("Wallet", "bitcoin", kEnglish12);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(file.error().detail(), "Vault ist für dieses Format zu gross");
  EXPECT_EQ(vault_.records, before);
}

// A payload with more than 100000 entries does not open, so an add stops at 100000 — after the
// phrase is parsed and before any random byte is drawn.
TEST_F(EntryOperationsTest, AddStopsAtTheEntryLimit) {
  auto& entries = vault_.records.entries;
  entries.reserve(kMaxEntries);
  for (std::size_t i = 0; i < kMaxEntries - 1; ++i) entries.push_back(make_test_entry(i));

  auto file = add("Wallet", "bitcoin", kEnglish12);
  ASSERT_TRUE(file.ok());
  const VaultData read = open_file(file.value().file, vault_);
  EXPECT_EQ(read.entries.size(), kMaxEntries);

  const VaultData before = vault_.records;
  {
    testing::FailingRandom failing(1);
    testing::ScopedRandom scoped(failing);
    auto full = add("Wallet", "bitcoin", kLegal12);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(full.error().detail(), kEntryLimit);
    EXPECT_EQ(failing.calls(), 0);

    auto bad_phrase = add("Wallet", "bitcoin", "abandon");
    ASSERT_FALSE(bad_phrase.ok());
    EXPECT_EQ(bad_phrase.error().kind(), ErrorKind::InvalidMnemonic);
    auto bad_name = add("", "bitcoin", kLegal12);
    ASSERT_FALSE(bad_name.ok());
    EXPECT_EQ(bad_name.error().detail(), kNameRule);
  }
  EXPECT_EQ(vault_.records, before);
}

}  // namespace
}  // namespace tindlebox
