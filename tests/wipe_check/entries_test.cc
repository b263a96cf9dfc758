// Adding, deleting and revealing through the method entries, on success, on every rejection,
// with the random source failing at each draw, and on damaged stored phrases: no freed block may
// hold a phrase as typed, its normalised form, any of its longer words or the data key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bytes/hex.h"
#include "entries/phrase_seal.h"
#include "native/methods.h"
#include "native/slot.h"
#include "support/seams.h"
#include "text/white_space.h"
#include "vault/file_format.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

class EntriesWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
  void SetUp() override { install_cheap_vault(slot); }

  VaultSlot slot;  // each test's own
};

// Adds an entry without scanning and returns its id.
std::string add_unscanned(VaultSlot& slot, const SecretText& phrase) {
  const Result<methods::ChangedFile> file =
      methods::add_entry(slot, "Wallet", "bitcoin", bytes_of(phrase));
  EXPECT_TRUE(file.ok()) << error_message(file.error());
  SlotGuard guard(slot);
  return guard.unlocked() && !guard.require_open_vault().value()->records.entries.empty()
             ? guard.require_open_vault().value()->records.entries.back().id
             : std::string();
}

std::vector<std::string_view> words_of(std::string_view phrase) {
  std::vector<std::string_view> words;
  for_each_word(phrase, [&](std::string_view word) { words.push_back(word); });
  return words;
}

// The first `count` words of the phrase joined by single spaces, the first two swapped if
// `swap`.
SecretText rejoined(std::string_view phrase, std::size_t count, bool swap) {
  std::vector<std::string_view> words = words_of(phrase);
  if (swap) std::swap(words[0], words[1]);
  SecretText out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

// How many random draws one call of `operation` makes when none fails.
template <class F>
int draws_of(F&& operation) {
  testing::FailingRandom counting(1 << 20);
  testing::ScopedRandom scope(counting);
  static_cast<void>(operation());
  return counting.calls();
}

TEST_F(EntriesWipeTest, AddingOnSuccessAndOnEveryRejection) {
  const Secrets& s = secrets();
  const SecretText swapped = rejoined(s.english_phrase.view(), 24, true);
  const SecretText short_phrase = rejoined(s.english_phrase.view(), 23, false);
  SecretText unknown_word = rejoined(s.english_phrase.view(), 23, false);
  unknown_word.append(" zzzzzz");
  SecretText too_long;
  while (too_long.size() <= 4096) {
    too_long.append(s.english_phrase.view());
    too_long.push_back(' ');
  }
  SecretText not_utf8(s.english_phrase.view());
  not_utf8.push_back('\xff');
  watch_phrase("swapped English phrase", swapped.view());
  const std::string long_name(81, 'n');
  const std::string long_chain(81, 'c');

  struct Case {
    const char* name;
    std::string_view entry_name;
    std::string_view chain;
    const SecretText& phrase;
    std::optional<ErrorKind> failure;
  };
  const Case cases[] = {
      {"English", "Wallet", "bitcoin", s.english_phrase, std::nullopt},
      {"French as typed", "Portefeuille", "ethereum", s.french_phrase, std::nullopt},
      {"Japanese as typed", "財布", "bitcoin", s.japanese_phrase, std::nullopt},
      {"checksum", "Wallet", "bitcoin", swapped, ErrorKind::InvalidMnemonic},
      {"23 words", "Wallet", "bitcoin", short_phrase, ErrorKind::InvalidMnemonic},
      {"unknown word", "Wallet", "bitcoin", unknown_word, ErrorKind::InvalidMnemonic},
      {"over 4096 bytes", "Wallet", "bitcoin", too_long, ErrorKind::InvalidMnemonic},
      {"not UTF-8", "Wallet", "bitcoin", not_utf8, ErrorKind::InvalidMnemonic},
      {"empty name", " ", "bitcoin", s.english_phrase, ErrorKind::InvalidInput},
      {"long name", long_name, "bitcoin", s.english_phrase, ErrorKind::InvalidInput},
      {"long chain", "Wallet", long_chain, s.english_phrase, ErrorKind::InvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ErrorKind> failure = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::add_entry(slot, c.entry_name, c.chain, bytes_of(c.phrase)));
    })));
    EXPECT_EQ(failure, c.failure);
  }

  methods::lock(slot);
  std::optional<ErrorKind> locked;
  EXPECT_TRUE(nothing_left_in(scan_while([&] {
    locked = failure_of(methods::add_entry(slot, "Wallet", "bitcoin", bytes_of(s.english_phrase)));
  })));
  EXPECT_EQ(locked, ErrorKind::Locked);
}

TEST_F(EntriesWipeTest, AddingWithTheRandomSourceFailingAtEachDraw) {
  const Secrets& s = secrets();
  const auto add = [&] {
    return methods::add_entry(slot, "Portefeuille", "ethereum", bytes_of(s.french_phrase));
  };
  const int draws = draws_of(add);
  ASSERT_GE(draws, 3);  // entry id, phrase nonce, payload
  for (int fail_at = 1; fail_at <= draws; ++fail_at) {
    SCOPED_TRACE(fail_at);
    testing::FailingRandom failing(fail_at);
    testing::ScopedRandom scope(failing);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(scan_while([&] { failure = failure_of(add()); })));
    EXPECT_EQ(failure, ErrorKind::RandomUnavailable);
  }
}

TEST_F(EntriesWipeTest, DeletingOnSuccessOnFailureAndWithTheRandomSourceFailing) {
  const Secrets& s = secrets();
  const std::string id = add_unscanned(slot, s.english_phrase);
  static_cast<void>(add_unscanned(slot, s.french_phrase));
  // Failing at the first draw, the second, … until the delete gets through.
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    testing::FailingRandom failing(fail_at);
    testing::ScopedRandom scope(failing);
    std::optional<ErrorKind> failure = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(
        scan_while([&] { failure = failure_of(methods::delete_entry(slot, id)); })));
    if (failure == std::nullopt) {
      EXPECT_GE(fail_at, 2) << "a delete re-seals: padding and nonce";
      break;
    }
    ASSERT_EQ(failure, ErrorKind::RandomUnavailable);
  }

  for (const char* missing : {"", "unknown", id.c_str()}) {
    SCOPED_TRACE(missing);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(
        scan_while([&] { failure = failure_of(methods::delete_entry(slot, missing)); })));
    EXPECT_EQ(failure, ErrorKind::EntryNotFound);
  }
  methods::lock(slot);
  std::optional<ErrorKind> locked;
  EXPECT_TRUE(
      nothing_left_in(scan_while([&] { locked = failure_of(methods::delete_entry(slot, id)); })));
  EXPECT_EQ(locked, ErrorKind::Locked);
}

TEST_F(EntriesWipeTest, RevealingEveryWordAndTheRejections) {
  const Secrets& s = secrets();
  struct Stored {
    const char* name;
    const SecretText& phrase;
    const SecretText& normalised;
  };
  const Stored stored[] = {
      {"English", s.english_phrase, s.english_phrase},
      {"French", s.french_phrase, s.french_normalised},
      {"Japanese", s.japanese_phrase, s.japanese_normalised},
  };
  for (const Stored& entry : stored) {
    SCOPED_TRACE(entry.name);
    const std::string id = add_unscanned(slot, entry.phrase);
    const std::vector<std::string_view> words = words_of(entry.normalised.view());
    for (std::int32_t position = 0; position < 24; ++position) {
      SCOPED_TRACE(position);
      bool right_word = false;
      EXPECT_TRUE(nothing_left_in(scan_while([&] {
        const Result<SecretBytes> word = methods::reveal_word(slot, id, position);
        right_word =
            word.ok() && std::string_view(reinterpret_cast<const char*>(word.value().data()),
                                          word.value().size()) == words[position];
      })));
      EXPECT_TRUE(right_word);
    }
    for (const std::int32_t position : {-1, 24, 1 << 30}) {
      SCOPED_TRACE(position);
      std::optional<ErrorKind> failure;
      EXPECT_TRUE(nothing_left_in(
          scan_while([&] { failure = failure_of(methods::reveal_word(slot, id, position)); })));
      EXPECT_EQ(failure, ErrorKind::InvalidInput);
    }
  }
  std::optional<ErrorKind> not_found;
  EXPECT_TRUE(nothing_left_in(
      scan_while([&] { not_found = failure_of(methods::reveal_word(slot, "unknown", 0)); })));
  EXPECT_EQ(not_found, ErrorKind::EntryNotFound);
}

// Stored phrases that open wrongly: each is sealed by the test under the vault's own key, so
// the failure comes after the phrase (or what stands for it) has been decrypted or not.
TEST_F(EntriesWipeTest, RevealingFromDamagedStoredPhrases) {
  const Secrets& s = secrets();
  const Result<SealedFile> sealed = parse_vault_file(s.file);
  ASSERT_TRUE(sealed.ok());
  OpenVault open_vault;
  open_vault.dek = s.dek;
  open_vault.header = sealed.value().header;
  open_vault.records = VaultData{1, 1700000000, 1700000000, {}};

  SecretText not_utf8(s.english_phrase.view());
  not_utf8.push_back('\xff');
  const SecretText fewer_words = rejoined(s.english_phrase.view(), 23, false);
  struct Damage {
    const char* name;
    const SecretText& plaintext;
    const char* sealed_chain;  // the chain profile bound into the seal
    bool flip_ciphertext;
    ErrorKind failure;
  };
  const Damage damages[] = {
      {"fewer words than stored", fewer_words, "bitcoin", false, ErrorKind::InvalidFormat},
      {"not UTF-8", not_utf8, "bitcoin", false, ErrorKind::InvalidFormat},
      {"sealed for another chain", s.english_phrase, "litecoin", false, ErrorKind::Tampered},
      {"ciphertext changed", s.english_phrase, "bitcoin", true, ErrorKind::Tampered},
  };
  for (std::size_t i = 0; i < std::size(damages); ++i) {
    const Damage& d = damages[i];
    Entry entry;
    entry.id = hex_lower(std::array<std::uint8_t, 16>{static_cast<std::uint8_t>(i + 1)});
    entry.name = d.name;
    entry.chain_id = "bitcoin";
    entry.word_count = 24;
    entry.language = "English";
    Result<SealedPhrase> phrase = seal_entry_phrase(s.dek.span(), open_vault.header.vault_id,
                                                    entry.id, d.sealed_chain, d.plaintext.view());
    ASSERT_TRUE(phrase.ok());
    entry.phrase_nonce = phrase.value().phrase_nonce;
    entry.phrase_ciphertext = phrase.value().phrase_ciphertext;
    if (d.flip_ciphertext) {
      char& c = entry.phrase_ciphertext[10];
      c = c == 'A' ? 'B' : 'A';
    }
    open_vault.records.entries.push_back(std::move(entry));
  }
  const Result<std::vector<std::uint8_t>> file = seal_vault(open_vault);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(methods::open_with_dek(slot, s.dek.span(), file.value()).ok());

  for (std::size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(damages[i].name);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::reveal_word(slot, open_vault.records.entries[i].id, 23));
    })));
    EXPECT_EQ(failure, damages[i].failure);
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
