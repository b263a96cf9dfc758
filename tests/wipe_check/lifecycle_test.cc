// Creating, unlocking, reopening, exporting and locking through the method entries, on success
// and on every kind of failure: no freed block may hold a password, a recovery key in any of
// its forms, the data key, the key-encryption key or the Argon2id output.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "native/methods.h"
#include "native/slot.h"
#include "support/seams.h"
#include "vault/lifecycle.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/repeatable_random.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

using Bytes = std::vector<std::uint8_t>;

class LifecycleWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
  VaultSlot slot;  // each test's own
};

// The recovery key text with the check group's last character changed: the key bytes are
// decoded before the check group rejects them.
SecretText with_wrong_check_group(const SecretText& key) {
  SecretText out(key.view());
  char& last = out.data()[out.size() - 1];
  last = last == 'A' ? 'B' : 'A';
  return out;
}

Bytes flipped(Bytes file, std::size_t at) {
  file[at] ^= 0x01;
  return file;
}

// Whether the slot object, the place of its vault included, holds `key` anywhere, installed or
// already destroyed; or the locked block the installed vault's data key lives in.
bool slot_storage_holds(VaultSlot& slot, std::span<const std::uint8_t, 32> key) {
  SlotGuard guard(slot);
  const auto* storage = reinterpret_cast<const unsigned char*>(&slot);
  if (memmem(storage, sizeof(slot), key.data(), key.size()) != nullptr) return true;
  const Result<OpenVault*> open_vault = guard.require_open_vault();
  return open_vault.ok() &&
         std::memcmp(open_vault.value()->dek.data(), key.data(), key.size()) == 0;
}

TEST_F(LifecycleWipeTest, GeneratingARecoveryKey) {
  RepeatableRandom learn(3);
  SecretText learned;
  {
    testing::ScopedRandom scope(learn);
    Result<SecretText> key = methods::generate_recovery_key();
    ASSERT_TRUE(key.ok());
    learned = std::move(key).value();
  }
  watch_recovery_key("generated recovery key", learned);

  for (const int fail_at : {0, 1}) {
    SCOPED_TRACE(fail_at);
    RepeatableRandom again(3, fail_at);
    testing::ScopedRandom scope(again);
    std::optional<ErrorKind> failure;
    bool same = false;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      Result<SecretText> key = methods::generate_recovery_key();
      failure = failure_of(key);
      same = key.ok() && key.value().view() == learned.view();
    })));
    if (fail_at == 0) {
      EXPECT_TRUE(same);
    } else {
      EXPECT_EQ(failure, ErrorKind::RandomUnavailable);
    }
  }
}

// The one place where the full creation cost is paid: a successful creation, then a failure at
// each draw of the random source, a short password and a rejected recovery key text. The data
// key is learnt first from a cheap creation that draws the same bytes.
TEST_F(LifecycleWipeTest, CreatingThroughTheMethod) {
  const Secrets& s = secrets();
  constexpr std::uint8_t kSeed = 9;
  RepeatableRandom learn(kSeed);
  Key32 dek;
  {
    testing::ScopedRandom scope(learn);
    Result<CreatedVault> created = create_vault(s.password, s.recovery_key.view(), kCheapKdfParams);
    ASSERT_TRUE(created.ok());
    dek = created.value().open_vault.dek;
  }
  const int draws = learn.calls();
  watch("DEK of the created vault", dek.span());
  watch("DEK of the created vault, first half", dek.span().first(16));
  watch("DEK of the created vault, second half", dek.span().last(16));

  {
    RepeatableRandom again(kSeed);
    testing::ScopedRandom scope(again);
    std::optional<ErrorKind> failure = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::create_vault(slot, s.password, s.recovery_key.view()));
    })));
    ASSERT_EQ(failure, std::nullopt);
    const Result<SecretBytes> installed = methods::export_dek(slot);
    ASSERT_TRUE(installed.ok());
    ASSERT_TRUE(std::equal(installed.value().begin(), installed.value().end(), dek.data()))
        << "the repeated creation drew other bytes";
  }

  for (int fail_at = 1; fail_at <= draws; ++fail_at) {
    SCOPED_TRACE(fail_at);
    RepeatableRandom failing(kSeed, fail_at);
    testing::ScopedRandom scope(failing);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::create_vault(slot, s.password, s.recovery_key.view()));
    })));
    EXPECT_EQ(failure, ErrorKind::RandomUnavailable);
  }

  {
    SCOPED_TRACE("short password: rejected after the data key is drawn");
    RepeatableRandom again(kSeed);
    testing::ScopedRandom scope(again);
    const SecretBytes short_password(s.password.begin(), s.password.begin() + 11);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::create_vault(slot, short_password, s.recovery_key.view()));
    })));
    EXPECT_EQ(failure, ErrorKind::InvalidInput);
    EXPECT_EQ(again.calls(), 5) << "the draws before key derivation";
  }
  {
    SCOPED_TRACE("recovery key with a wrong check group");
    const SecretText key = with_wrong_check_group(s.recovery_key);
    std::optional<ErrorKind> failure;
    EXPECT_TRUE(nothing_left_in(scan_while(
        [&] { failure = failure_of(methods::create_vault(slot, s.password, key.view())); })));
    EXPECT_EQ(failure, ErrorKind::InvalidRecoveryKey);
  }
}

TEST_F(LifecycleWipeTest, UnlockingOnSuccessAndOnEveryFailure) {
  const Secrets& s = secrets();
  const SecretText wrong_check = with_wrong_check_group(s.recovery_key);
  const SecretText cut_key(s.recovery_key.view().substr(0, 40));
  const SecretBytes short_password(s.password.begin(), s.password.begin() + 11);
  Bytes bad_version = s.file;
  bad_version[8] = 2;
  // Inside the payload ciphertext: the data key is unwrapped before the payload fails.
  const Bytes tampered_payload = flipped(s.file, s.file.size() - 100);
  // In the kdf salt: Argon2id runs on the changed salt, and the unwrap fails.
  const Bytes tampered_salt = flipped(s.file, 48);
  const Bytes truncated(s.file.begin(), s.file.begin() + 150);

  struct Case {
    const char* name;
    std::span<const std::uint8_t> password;
    std::string_view recovery_key;
    const Bytes& file;
    std::optional<ErrorKind> failure;
  };
  const Case cases[] = {
      {"opens", s.password, s.recovery_key.view(), s.file, std::nullopt},
      {"opens, key in lower case", s.password, s.recovery_key_lower.view(), s.file, std::nullopt},
      {"opens, key with spaces", s.password, s.recovery_key_spaced.view(), s.file, std::nullopt},
      {"wrong password", s.wrong_password, s.recovery_key.view(), s.file,
       ErrorKind::WrongCredentials},
      {"other recovery key", s.password, s.other_recovery_key.view(), s.file,
       ErrorKind::WrongCredentials},
      {"wrong check group", s.password, wrong_check.view(), s.file, ErrorKind::InvalidRecoveryKey},
      {"cut recovery key", s.password, cut_key.view(), s.file, ErrorKind::InvalidRecoveryKey},
      {"short password", short_password, s.recovery_key.view(), s.file, ErrorKind::InvalidInput},
      {"truncated file", s.password, s.recovery_key.view(), truncated, ErrorKind::InvalidFormat},
      {"format version 2", s.password, s.recovery_key.view(), bad_version,
       ErrorKind::UnsupportedVersion},
      {"tampered payload", s.password, s.recovery_key.view(), tampered_payload,
       ErrorKind::Tampered},
      {"tampered salt", s.password, s.recovery_key.view(), tampered_salt,
       ErrorKind::WrongCredentials},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ErrorKind> failure = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      failure = failure_of(methods::unlock_vault(slot, c.password, c.recovery_key, c.file));
    })));
    EXPECT_EQ(failure, c.failure);
  }
}

TEST_F(LifecycleWipeTest, OpeningWithTheDeviceKey) {
  const Secrets& s = secrets();
  SecretBytes long_key = secret_bytes_of(s.dek.span());
  long_key.push_back(0);
  Key32 other_key;
  for (std::size_t i = 0; i < 32; ++i) other_key[i] = static_cast<std::uint8_t>(s.dek[i] ^ 0x5c);
  watch("a wrong device key", other_key.span());
  const Bytes tampered_payload = flipped(s.file, s.file.size() - 100);
  const Bytes truncated(s.file.begin(), s.file.begin() + 150);

  struct Case {
    const char* name;
    std::span<const std::uint8_t> key;
    const Bytes& file;
    std::optional<ErrorKind> failure;
  };
  const Case cases[] = {
      {"opens", s.dek.span(), s.file, std::nullopt},
      {"31 bytes", s.dek.span().first(31), s.file, ErrorKind::InvalidInput},
      {"33 bytes", long_key, s.file, ErrorKind::InvalidInput},
      {"other key", other_key.span(), s.file, ErrorKind::Tampered},
      {"truncated file", s.dek.span(), truncated, ErrorKind::InvalidFormat},
      {"tampered payload", s.dek.span(), tampered_payload, ErrorKind::Tampered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ErrorKind> failure = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(
        scan_while([&] { failure = failure_of(methods::open_with_dek(slot, c.key, c.file)); })));
    EXPECT_EQ(failure, c.failure);
  }
}

TEST_F(LifecycleWipeTest, ExportingTheKeyAndTheInformationMethods) {
  const Secrets& s = secrets();
  std::optional<ErrorKind> locked_export;
  EXPECT_TRUE(
      nothing_left_in(scan_while([&] { locked_export = failure_of(methods::export_dek(slot)); })));
  EXPECT_EQ(locked_export, ErrorKind::Locked);

  install_cheap_vault(slot);
  bool exported = false;
  bool all_answered = false;
  EXPECT_TRUE(nothing_left_in(scan_while([&] {
    {
      const Result<SecretBytes> key = methods::export_dek(slot);
      exported = key.ok() && std::equal(key.value().begin(), key.value().end(), s.dek.data());
    }
    all_answered = methods::summary(slot).ok() && methods::security_info(s.file).ok() &&
                   methods::vault_id(s.file).ok() && methods::is_unlocked(slot);
  })));
  EXPECT_TRUE(exported);
  EXPECT_TRUE(all_answered);
}

TEST_F(LifecycleWipeTest, ReplacingAVaultAndLocking) {
  const Secrets& s = secrets();
  Result<CreatedVault> second =
      create_vault(s.password, s.other_recovery_key.view(), kCheapKdfParams);
  ASSERT_TRUE(second.ok());
  const Key32 second_dek = second.value().open_vault.dek;
  watch("DEK of a second vault", second_dek.span());

  install_cheap_vault(slot);
  std::optional<ErrorKind> failure = ErrorKind::Internal;
  EXPECT_TRUE(nothing_left_in(scan_while([&] {
    failure = failure_of(methods::open_with_dek(slot, second_dek.span(), second.value().file));
  })));
  ASSERT_EQ(failure, std::nullopt);

  // The slot's storage outlives the vault it held: locking must wipe the key there.
  ASSERT_TRUE(slot_storage_holds(slot, second_dek.span()))
      << "the check cannot see the installed key";
  EXPECT_TRUE(nothing_left_in(scan_while([this] { methods::lock(slot); })));
  EXPECT_FALSE(slot_storage_holds(slot, second_dek.span()));
}

}  // namespace
}  // namespace tindlebox::wipe_check
