// A random source that fails at the n-th draw, for every n an operation reaches: each attempt
// ends in RandomUnavailable, the unlocked vault stays equal to the last file handed out (that
// file still opens with the device key and reads back as the vault in the slot), and nothing
// is installed or dropped. Unlocking and reopening draw nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/documents.h"
#include "native/methods.h"
#include "native/slot.h"
#include "native/summary.h"
#include "support/seams.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::kCheapKdfParams;
constexpr const char* kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";
// Longest a loop of attempts may run before it is taken to draw without end.
constexpr int kMaxDraws = 32;

template <class T>
std::optional<ErrorKind> failure_of(const Result<T>& result) {
  if (result.ok()) return std::nullopt;
  return result.error().kind();
}

class RandomFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<SecretText> key = methods::generate_recovery_key();
    ASSERT_TRUE(key.ok());
    recovery_key_ = std::move(key).value();
    Result<CreatedVault> created = create_vault(password_, recovery_key_.view(), kCheapKdfParams);
    ASSERT_TRUE(created.ok());
    dek_ = created.value().open_vault.dek;
    last_file_ = std::move(created.value().file);
    ASSERT_TRUE(methods::open_with_dek(slot, dek_.span(), last_file_).ok());
  }

  // Adds an entry with the real source and keeps its file as the last one handed out.
  std::string add_entry(std::string_view name) {
    Result<methods::ChangedFile> file =
        methods::add_entry(slot, name, "bitcoin", testing::bytes_of(kPhrase));
    EXPECT_TRUE(file.ok());
    if (!file.ok()) return {};
    last_file_ = file.value().file();
    SlotGuard guard(slot);
    return guard.require_open_vault().value()->records.entries.back().id;
  }

  // The slot holds the vault of last_file_ under dek_, and last_file_ opens as exactly that.
  void expect_slot_matches_last_file() {
    ASSERT_TRUE(methods::is_unlocked(slot));
    const Result<SecretBytes> installed_key = methods::export_dek(slot);
    ASSERT_TRUE(installed_key.ok());
    EXPECT_TRUE(
        std::equal(installed_key.value().begin(), installed_key.value().end(), dek_.data()));
    const Result<OpenVault> reopened = open_with_dek(installed_key.value(), last_file_);
    ASSERT_TRUE(reopened.ok()) << error_message(reopened.error());
    const Result<std::string> current = result_text(methods::summary(slot));
    const Result<std::string> of_file = result_text(summarize(reopened.value()));
    ASSERT_TRUE(current.ok() && of_file.ok());
    EXPECT_EQ(current.value(), of_file.value());
    SlotGuard guard(slot);
    EXPECT_TRUE(guard.require_open_vault().value()->records == reopened.value().records);
    EXPECT_TRUE(guard.require_open_vault().value()->header == reopened.value().header);
  }

  // Runs `change` with the source failing at the first draw, the second, … until it succeeds;
  // every failure must be RandomUnavailable at exactly that draw and leave the slot as
  // expect_slot_matches_last_file requires. Returns the number of draws of the success.
  template <class F>
  int fail_at_each_draw_then_succeed(F&& change) {
    for (int fail_at = 1; fail_at <= kMaxDraws; ++fail_at) {
      SCOPED_TRACE(fail_at);
      std::optional<Result<methods::ChangedFile>> result;
      {
        testing::FailingRandom failing(fail_at);
        testing::ScopedRandom scope(failing);
        clock_.set(clock_now_ += 100);  // an undone change must also undo its time stamp
        result.emplace(change());
        if (!result->ok()) {
          EXPECT_EQ(failing.calls(), fail_at) << "drew on after a failure";
        }
      }
      if (result->ok()) {
        last_file_ = result->value().file();
        expect_slot_matches_last_file();
        return fail_at - 1;
      }
      EXPECT_EQ(failure_of(*result), ErrorKind::RandomUnavailable);
      expect_slot_matches_last_file();
      if (::testing::Test::HasFatalFailure()) return -1;
    }
    ADD_FAILURE() << "still failing after " << kMaxDraws << " draws";
    return -1;
  }

  const SecretBytes password_ = secret_bytes_of(testing::bytes_of("Zufall fällt aus 2024"));
  SecretText recovery_key_;
  Key32 dek_;
  Bytes last_file_;
  std::int64_t clock_now_ = 1700000000;
  testing::FixedClock clock_{clock_now_};
  testing::ScopedClock clock_scope_{clock_};
  VaultSlot slot;  // each test's own
};

TEST_F(RandomFailureTest, AddingFailsAtEachDrawAndLeavesTheLastFile) {
  static_cast<void>(add_entry("Erster"));
  const int draws = fail_at_each_draw_then_succeed([this] {
    return methods::add_entry(slot, "Zweiter", "bitcoin", testing::bytes_of(kPhrase));
  });
  // Entry id, phrase nonce, padding, payload nonce.
  EXPECT_EQ(draws, 4);
  SlotGuard guard(slot);
  EXPECT_EQ(guard.require_open_vault().value()->records.entries.size(), 2u);
}

TEST_F(RandomFailureTest, DeletingFailsAtEachDrawAndLeavesTheLastFile) {
  static_cast<void>(add_entry("Erster"));
  const std::string second = add_entry("Zweiter");
  const std::string third = add_entry("Dritter");
  // Padding and payload nonce, for an entry in the middle and for the last one.
  EXPECT_EQ(fail_at_each_draw_then_succeed([&] { return methods::delete_entry(slot, second); }), 2);
  EXPECT_EQ(fail_at_each_draw_then_succeed([&] { return methods::delete_entry(slot, third); }), 2);
  SlotGuard guard(slot);
  ASSERT_EQ(guard.require_open_vault().value()->records.entries.size(), 1u);
  EXPECT_EQ(guard.require_open_vault().value()->records.entries[0].name, "Erster");
}

// methods::create_vault pays the creation cost wherever its Argon2id is reached: after the
// fifth draw (vault id, two salts, wrap nonce, data key), at the padding and the payload nonce.
TEST_F(RandomFailureTest, CreatingFailsAtEachDrawAndKeepsTheOpenVault) {
  int draws = 0;
  {
    testing::FailingRandom counting(1 << 20);
    testing::ScopedRandom scope(counting);
    ASSERT_TRUE(create_vault(password_, recovery_key_.view(), kCheapKdfParams).ok());
    draws = counting.calls();
  }
  EXPECT_EQ(draws, 7);
  static_cast<void>(add_entry("Vorher"));
  for (int fail_at = 1; fail_at <= draws; ++fail_at) {
    SCOPED_TRACE(fail_at);
    testing::FailingRandom failing(fail_at);
    testing::ScopedRandom scope(failing);
    EXPECT_EQ(failure_of(methods::create_vault(slot, password_, recovery_key_.view())),
              ErrorKind::RandomUnavailable);
    EXPECT_EQ(failing.calls(), fail_at);
    expect_slot_matches_last_file();
  }

  methods::lock(slot);
  testing::FailingRandom failing(1);
  testing::ScopedRandom scope(failing);
  EXPECT_EQ(failure_of(methods::create_vault(slot, password_, recovery_key_.view())),
            ErrorKind::RandomUnavailable);
  EXPECT_FALSE(methods::is_unlocked(slot));
}

TEST_F(RandomFailureTest, UnlockingAndReopeningDrawNothing) {
  static_cast<void>(add_entry("Eintrag"));
  testing::FailingRandom failing(1);
  testing::ScopedRandom scope(failing);
  methods::lock(slot);
  EXPECT_EQ(failure_of(methods::unlock_vault(slot, password_, recovery_key_.view(), last_file_)),
            std::nullopt);
  methods::lock(slot);
  EXPECT_EQ(failure_of(methods::open_with_dek(slot, dek_.span(), last_file_)), std::nullopt);
  EXPECT_EQ(failing.calls(), 0);
  expect_slot_matches_last_file();

  // Nor does reading it.
  std::string id;
  {
    SlotGuard guard(slot);
    id = guard.require_open_vault().value()->records.entries[0].id;
  }
  EXPECT_TRUE(methods::reveal_word(slot, id, 0).ok());
  EXPECT_TRUE(methods::summary(slot).ok());
  EXPECT_TRUE(methods::export_dek(slot).ok());
  EXPECT_EQ(failing.calls(), 0);
}

TEST_F(RandomFailureTest, GeneratingARecoveryKeyFailsAtItsOneDraw) {
  testing::FailingRandom failing(1);
  testing::ScopedRandom scope(failing);
  EXPECT_EQ(failure_of(methods::generate_recovery_key()), ErrorKind::RandomUnavailable);
  EXPECT_EQ(failing.calls(), 1);
}

}  // namespace
}  // namespace tindlebox
