/*
 * Runs the vault lifecycle end to end with real key derivation at a cheap cost: a vault is
 * created, then opened again from its file bytes, either with password and recovery key or
 * directly with the DEK. The fixture makes a fresh vault for each of its tests, and tests that
 * damage the file work on a copy. Many inputs carry two faults at once, so the reported error also
 * pins the order in which the checks run. The creation tests swap in a failing random source or a
 * fixed clock for the length of a scope.
 */
#include "vault/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recovery/recovery_key.h"
#include "support/seams.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"

namespace tindlebox {
namespace {

using testing::kCheapKdfParams;  // the header carries the cost and unlocking honours it

// 22 bytes, inside the 12 to 1024 bytes that creation accepts.
const std::vector<std::uint8_t> kPassword = testing::bytes_of("korrekt pferd batterie");

// Returns a copy in a plain string, because the view points into the result, which ends with this
// function.
std::string new_recovery_key() {
  auto text = generate_recovery_key();
  EXPECT_TRUE(text.ok());
  return std::string(text.value().view());
}

class LifecycleTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use created_ without
  // checking it again.
  void SetUp() override {
    recovery_key_ = new_recovery_key();
    auto created = create_vault(kPassword, recovery_key_, kCheapKdfParams);
    ASSERT_TRUE(created.ok()) << error_message(created.error());
    created_ = std::move(created).value();
  }
  std::string recovery_key_;
  CreatedVault created_;
};

TEST_F(LifecycleTest, NewVaultIsAnEmptySixtyFourKibFileThatUnlocksAndReopens) {
  // 65744 is 65536 + 208: 64 KiB and the bytes stored around them. An empty vault already has this
  // size, so the length does not show that it holds no entries.
  EXPECT_EQ(created_.file.size(), 65744u);
  const VaultData& data = created_.open_vault.records;
  EXPECT_EQ(data.schema, 1);
  EXPECT_EQ(data.created_at, data.updated_at);
  EXPECT_TRUE(data.entries.empty());
  EXPECT_EQ(created_.open_vault.header.kdf_params, kCheapKdfParams);
  EXPECT_EQ(created_.open_vault.header.reserved, 0);

  auto unlocked = unlock_vault(kPassword, recovery_key_, created_.file);
  ASSERT_TRUE(unlocked.ok()) << error_message(unlocked.error());
  EXPECT_EQ(unlocked.value().records, data);
  EXPECT_EQ(unlocked.value().header, created_.open_vault.header);
  // Compares the 32 key bytes themselves: unlocking must give back the same DEK that creation
  // returned, not merely one that opens the file.
  EXPECT_EQ(
      std::vector<std::uint8_t>(unlocked.value().dek.data(), unlocked.value().dek.data() + 32),
      std::vector<std::uint8_t>(created_.open_vault.dek.data(),
                                created_.open_vault.dek.data() + 32));

  auto reopened = open_with_dek(created_.open_vault.dek.span(), created_.file);
  ASSERT_TRUE(reopened.ok()) << error_message(reopened.error());
  EXPECT_EQ(reopened.value().records, data);
  EXPECT_EQ(reopened.value().header, created_.open_vault.header);
}

TEST_F(LifecycleTest, RecoveryKeyIsAcceptedInItsForgivingForms) {
  // Strips the hyphens and lowers the letters, for example 'T' (84) to 84 - 65 + 97 = 116, 't'.
  // White space is then put on both sides, so one call covers three deviations.
  std::string lower;
  for (char c : recovery_key_) {
    if (c != '-') lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  auto unlocked = unlock_vault(kPassword, "  " + lower + "\n", created_.file);
  EXPECT_TRUE(unlocked.ok());
}

TEST_F(LifecycleTest, UnlockReportsTheFirstFailingStep) {
  const std::string other_key = new_recovery_key();
  const std::vector<std::uint8_t> garbage(300, 0x42);
  const std::vector<std::uint8_t> short_password = testing::bytes_of("kurz");
  // One byte longer than the right password and of valid length, so it passes the length check and
  // fails only at the credentials.
  const std::vector<std::uint8_t> wrong_password = testing::bytes_of("korrekt pferd batterie!");

  struct Case {
    const char* what;
    // The spans do not own their bytes, so the vectors above must live as long as the table.
    std::span<const std::uint8_t> password;
    std::string recovery_key;
    std::span<const std::uint8_t> file;
    ErrorKind expected;
  };
  // Where a row has two faults, the expected kind belongs to the check that runs first: file
  // format, then recovery key, then password length, then the credentials. Moving a check in
  // unlock_vault changes a row here.
  const std::vector<Case> cases = {
      {"garbage file wins over a malformed key", kPassword, "TBRK-nonsense", garbage,
       ErrorKind::InvalidFormat},
      {"malformed key wins over a short password", short_password, "TBRK-nonsense", created_.file,
       ErrorKind::InvalidRecoveryKey},
      {"short password", short_password, recovery_key_, created_.file, ErrorKind::InvalidInput},
      {"wrong password", wrong_password, recovery_key_, created_.file, ErrorKind::WrongCredentials},
      {"wrong recovery key", kPassword, other_key, created_.file, ErrorKind::WrongCredentials},
  };
  for (const auto& c : cases) {
    auto result = unlock_vault(c.password, c.recovery_key, c.file);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().kind(), c.expected) << c.what;
  }
}

TEST_F(LifecycleTest, AlteredPayloadIsTamperedWithTheRightCredentials) {
  std::vector<std::uint8_t> file = created_.file;
  // A single flipped bit far behind the header. The credentials still match, so the error must be
  // Tampered and not WrongCredentials.
  file[5000] ^= 0x01;
  auto unlocked = unlock_vault(kPassword, recovery_key_, file);
  ASSERT_FALSE(unlocked.ok());
  EXPECT_EQ(unlocked.error().kind(), ErrorKind::Tampered);
}

TEST_F(LifecycleTest, ChangedReservedFieldStillParsesButNoLongerOpens) {
  std::vector<std::uint8_t> file = created_.file;
  // Parsing accepts the new value, so only the cryptographic checks notice it. The same change
  // shows up as WrongCredentials on the password path and as Tampered when the DEK is given
  // directly.
  file[10] = 7;
  ASSERT_TRUE(parse_vault_file(file).ok());
  auto unlocked = unlock_vault(kPassword, recovery_key_, file);
  ASSERT_FALSE(unlocked.ok());
  EXPECT_EQ(unlocked.error().kind(), ErrorKind::WrongCredentials);
  auto reopened = open_with_dek(created_.open_vault.dek.span(), file);
  ASSERT_FALSE(reopened.ok());
  EXPECT_EQ(reopened.error().kind(), ErrorKind::Tampered);
}

TEST_F(LifecycleTest, DeviceKeyOfTheWrongLengthIsRejectedBeforeTheFile) {
  const std::vector<std::uint8_t> garbage(10, 0);
  // Empty, and one byte to either side of the required 32. The ten zero bytes are no vault either,
  // so a message about the key length proves that it is checked first.
  for (std::size_t length : {0u, 31u, 33u}) {
    const std::vector<std::uint8_t> dek(length, 1);
    auto result = open_with_dek(dek, garbage);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(error_message(result.error()),
              "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge");
  }
}

TEST_F(LifecycleTest, TwoVaultsOfTheSameCredentialsShareNothing) {
  auto second = create_vault(kPassword, recovery_key_, kCheapKdfParams);
  ASSERT_TRUE(second.ok());
  const VaultHeader& a = created_.open_vault.header;
  const VaultHeader& b = second.value().open_vault.header;
  EXPECT_NE(a.vault_id, b.vault_id);
  EXPECT_NE(a.kdf_salt, b.kdf_salt);
  EXPECT_NE(a.hkdf_salt, b.hkdf_salt);
  EXPECT_NE(a.wrap_nonce, b.wrap_nonce);
  // Equal credentials must not make the vaults interchangeable: the DEK of the second does not
  // open the file of the first.
  auto crossed = open_with_dek(second.value().open_vault.dek.span(), created_.file);
  ASSERT_FALSE(crossed.ok());
  EXPECT_EQ(crossed.error().kind(), ErrorKind::Tampered);
}

TEST(CreateVaultTest, ChecksRecoveryKeyThenRandomThenPassword) {
  const std::string key = new_recovery_key();
  struct Case {
    std::size_t password_bytes;
    std::string recovery_key;
    std::string message;
  };
  // The first row has a password of 3 bytes as well, yet the key is reported, so the key is
  // checked before the password. 11 and 1025 lie just outside the allowed range.
  const std::vector<Case> cases = {
      {3, "TBRK-falsch", "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme"},
      {11, key, "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein"},
      {1025, key, "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> password(c.password_bytes, 'p');
    auto result = create_vault(password, c.recovery_key, kCheapKdfParams);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(error_message(result.error()), c.message);
  }
  // Both ends of the range are themselves valid.
  for (std::size_t length : {12u, 1024u}) {
    const std::vector<std::uint8_t> password(length, 'p');
    EXPECT_TRUE(create_vault(password, key, kCheapKdfParams).ok()) << length;
  }
}

TEST(CreateVaultTest, EveryRandomDrawCanFailAndFailsTheCreation) {
  // Made before the random source is replaced, so the key takes none of the counted draws.
  const std::string key = new_recovery_key();
  // Five draws for the header and the DEK, then padding and nonce of the first seal.
  for (int fail_at = 1; fail_at <= 7; ++fail_at) {
    testing::FailingRandom failing(fail_at);
    // Declared after the source it installs and therefore destroyed before it; each round starts
    // with a new count.
    testing::ScopedRandom scope(failing);
    auto result = create_vault(kPassword, key, kCheapKdfParams);
    ASSERT_FALSE(result.ok()) << fail_at;
    EXPECT_EQ(result.error().kind(), ErrorKind::RandomUnavailable) << fail_at;
  }
  {
    // With the password too short as well, the random source is reached first.
    testing::FailingRandom failing(1);
    testing::ScopedRandom scope(failing);
    const std::vector<std::uint8_t> short_password(3, 'p');
    auto result = create_vault(short_password, key, kCheapKdfParams);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::RandomUnavailable);
  }
}

TEST(CreateVaultTest, TimeStampsComeFromTheClockAndAreZeroBefore1970) {
  const std::string key = new_recovery_key();
  // One day before 1970. The stored time is unsigned, so a negative clock value must become 0 and
  // not wrap to a huge number.
  testing::FixedClock clock(-86400);
  testing::ScopedClock scope(clock);
  auto created = create_vault(kPassword, key, kCheapKdfParams);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value().open_vault.records.created_at, 0u);
  EXPECT_EQ(created.value().open_vault.records.updated_at, 0u);
  // The scope still refers to this clock, so the next creation sees the new time without another
  // scope.
  clock.set(1767225600);
  auto later = create_vault(kPassword, key, kCheapKdfParams);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later.value().open_vault.records.created_at, 1767225600u);
}

}  // namespace
}  // namespace tindlebox
