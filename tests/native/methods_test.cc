// The operations behind the native methods, composed with the slot: which check wins, what is
// installed on success, and that a failure leaves the slot as it was. Vaults are made with cheap
// Argon2id parameters (the header carries them, unlocking honours them), except for the one
// test of creation through the method itself.
#include "native/methods.h"
#include "native/documents.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "entries/entry_operations.h"
#include "native/checks.h"
#include "native/slot.h"
#include "native/summary.h"
#include "recovery/recovery_key.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

using testing::kCheapKdfParams;
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";
const std::vector<std::uint8_t> kPassword = testing::bytes_of("korrekt pferd batterie");

std::string new_recovery_key() {
  Result<SecretText> text = methods::generate_recovery_key();
  EXPECT_TRUE(text.ok());
  return text.ok() ? std::string(text.value().view()) : std::string();
}

struct MadeVault {
  std::string recovery_key;
  CreatedVault created;
};

MadeVault make_vault() {
  MadeVault made{new_recovery_key(), {}};
  Result<CreatedVault> created = create_vault(kPassword, made.recovery_key, kCheapKdfParams);
  EXPECT_TRUE(created.ok()) << error_message(created.error());
  if (created.ok()) made.created = std::move(created).value();
  return made;
}

std::vector<std::uint8_t> bytes_of(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

template <class T>
void expect_error(const Result<T>& result, const std::string& message) {
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(error_message(result.error()), message);
}

std::string current_summary(VaultSlot& slot) {
  Result<std::string> text = result_text(methods::summary(slot));
  if (text.ok()) return text.value();
  std::string failure = error_message(text.error());
  failure.insert(0, "error: ");
  return failure;
}

// Each test acts on a slot of its own, empty when the test begins.
class MethodsTest : public ::testing::Test {
 protected:
  VaultSlot slot;
};

TEST_F(MethodsTest, EverySlotUserReportsLockedWhenNothingIsUnlocked) {
  const std::vector<std::uint8_t> phrase = testing::bytes_of(kPhrase);
  expect_error(methods::add_entry(slot, "Name", "bitcoin", phrase), "Vault ist gesperrt");
  expect_error(methods::delete_entry(slot, "00"), "Vault ist gesperrt");
  expect_error(methods::export_dek(slot), "Vault ist gesperrt");
  expect_error(methods::reveal_word(slot, "00", 0), "Vault ist gesperrt");
  expect_error(methods::summary(slot), "Vault ist gesperrt");
  EXPECT_FALSE(methods::is_unlocked(slot));
}

TEST_F(MethodsTest, LockedWinsOverBadArguments) {
  expect_error(methods::add_entry(slot, "", "", {}), "Vault ist gesperrt");
  expect_error(methods::reveal_word(slot, "", INT_MAX), "Vault ist gesperrt");
}

TEST_F(MethodsTest, NegativeWordPositionIsRejectedBeforeTheSlot) {
  for (std::int32_t position : {-1, INT_MIN}) {
    expect_error(methods::reveal_word(slot, "00", position),
                 "Eingabe ist ungültig: Wortposition ist ungültig");
  }
}

TEST_F(MethodsTest, DeviceKeyLengthIsCheckedBeforeTheFile) {
  const std::vector<std::uint8_t> garbage(10, 0x42);
  for (std::size_t length : {0, 31, 33}) {
    const std::vector<std::uint8_t> key(length, 7);
    expect_error(methods::open_with_dek(slot, key, garbage),
                 "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge");
  }
  EXPECT_FALSE(methods::is_unlocked(slot));
}

TEST_F(MethodsTest, CoreVersion) { EXPECT_EQ(methods::core_version(), "0.2.0"); }

TEST_F(MethodsTest, UnlockInstallsAndReturnsTheSummaryOfWhatItInstalled) {
  MadeVault made = make_vault();
  Result<std::string> unlocked =
      result_text(methods::unlock_vault(slot, kPassword, made.recovery_key, made.created.file));
  ASSERT_TRUE(unlocked.ok()) << error_message(unlocked.error());
  EXPECT_TRUE(methods::is_unlocked(slot));
  EXPECT_EQ(unlocked.value(), result_text(summarize(made.created.open_vault)).value());
  EXPECT_EQ(current_summary(slot), unlocked.value());

  Result<SecretBytes> dek = methods::export_dek(slot);
  ASSERT_TRUE(dek.ok());
  EXPECT_EQ(bytes_of(dek.value()), bytes_of(made.created.open_vault.dek.span()));
}

TEST_F(MethodsTest, ExportedKeyReopensTheVault) {
  MadeVault made = make_vault();
  slot.install_open_vault(std::move(made.created.open_vault));
  const std::string summary_before = current_summary(slot);
  Result<SecretBytes> dek = methods::export_dek(slot);
  ASSERT_TRUE(dek.ok());
  ASSERT_EQ(dek.value().size(), 32u);

  methods::lock(slot);
  Result<std::string> reopened =
      result_text(methods::open_with_dek(slot, dek.value(), made.created.file));
  ASSERT_TRUE(reopened.ok()) << error_message(reopened.error());
  EXPECT_EQ(reopened.value(), summary_before);
  EXPECT_TRUE(methods::is_unlocked(slot));
}

TEST_F(MethodsTest, FailedOpeningLeavesTheUnlockedVaultAsItWas) {
  MadeVault first = make_vault();
  MadeVault second = make_vault();
  slot.install_open_vault(std::move(first.created.open_vault));
  const std::string summary_before = current_summary(slot);
  const std::vector<std::uint8_t> first_dek = bytes_of(methods::export_dek(slot).value());

  expect_error(methods::unlock_vault(slot, testing::bytes_of("falsches passwort!"),
                                     second.recovery_key, second.created.file),
               "Masterpasswort oder Recovery-Key ist falsch");
  expect_error(methods::unlock_vault(slot, kPassword, second.recovery_key, {}),
               "Ungültiges Vault-Format");
  std::vector<std::uint8_t> wrong_key(32, 0);
  expect_error(methods::open_with_dek(slot, wrong_key, second.created.file),
               "Vault-Datei ist beschädigt oder manipuliert");
  expect_error(methods::create_vault(slot, kPassword, "TBRK-kein-schluessel"),
               "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme");

  EXPECT_EQ(current_summary(slot), summary_before);
  EXPECT_EQ(bytes_of(methods::export_dek(slot).value()), first_dek);
}

TEST_F(MethodsTest, UnlockingAnotherVaultReplacesTheFirst) {
  MadeVault first = make_vault();
  MadeVault second = make_vault();
  ASSERT_TRUE(methods::unlock_vault(slot, kPassword, first.recovery_key, first.created.file).ok());
  Result<std::string> unlocked =
      result_text(methods::unlock_vault(slot, kPassword, second.recovery_key, second.created.file));
  ASSERT_TRUE(unlocked.ok());
  EXPECT_EQ(bytes_of(methods::export_dek(slot).value()),
            bytes_of(second.created.open_vault.dek.span()));
  EXPECT_EQ(current_summary(slot), result_text(summarize(second.created.open_vault)).value());
}

TEST_F(MethodsTest, FileInformationNeedsNoUnlockedVaultAndChangesNone) {
  MadeVault made = make_vault();
  MadeVault other = make_vault();
  slot.install_open_vault(std::move(other.created.open_vault));
  const std::string summary_before = current_summary(slot);

  Result<std::string> id = result_text(methods::vault_id(made.created.file));
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id.value(), vault_id_of(made.created.open_vault.header).text());
  Result<std::string> info = result_text(methods::security_info(made.created.file));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value(), result_text(security_info_of(made.created.open_vault.header)).value());
  EXPECT_NE(info.value().find(R"("memory_kib":8192,"iterations":1,"parallelism":1)"),
            std::string::npos);

  const std::vector<std::uint8_t> short_file(207, 0);
  expect_error(methods::vault_id(short_file), "Ungültiges Vault-Format");
  expect_error(methods::security_info(short_file), "Ungültiges Vault-Format");
  EXPECT_EQ(current_summary(slot), summary_before);
}

// Listing gives what unlocking or reopening returns, installs nothing, and fails as they fail.
TEST_F(MethodsTest, ListingGivesTheSummaryAndInstallsNothing) {
  MadeVault made = make_vault();
  OpenVault& open_vault = made.created.open_vault;
  for (std::size_t i = 0; i < 5; ++i)
    open_vault.records.entries.push_back(testing::make_test_entry(i));
  const std::vector<std::uint8_t> file = seal_vault(open_vault).value();
  const std::string expected = result_text(summarize(open_vault)).value();

  EXPECT_EQ(result_text(methods::list_vault(kPassword, made.recovery_key, file)).value(), expected);
  EXPECT_EQ(result_text(methods::list_with_dek(open_vault.dek.span(), file)).value(), expected);
  EXPECT_FALSE(methods::is_unlocked(slot));

  expect_error(
      methods::list_vault(testing::bytes_of("falsches passwort!"), made.recovery_key, file),
      "Masterpasswort oder Recovery-Key ist falsch");
  expect_error(methods::list_vault(kPassword, made.recovery_key, {}), "Ungültiges Vault-Format");
  const std::vector<std::uint8_t> wrong_key(32, 0);
  expect_error(methods::list_with_dek(wrong_key, file),
               "Vault-Datei ist beschädigt oder manipuliert");
  expect_error(methods::list_with_dek(std::vector<std::uint8_t>(31, 7), file),
               "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge");
  EXPECT_FALSE(methods::is_unlocked(slot));
}

// Checking a file entry by entry gives the verdicts of checking the open vault, and fails as
// unlocking fails; nothing is installed.
TEST_F(MethodsTest, CheckingAFileAgreesWithCheckingTheOpenVault) {
  MadeVault made = make_vault();
  OpenVault& open_vault = made.created.open_vault;
  ASSERT_TRUE(add_entry(open_vault, "echt", "bitcoin", testing::bytes_of(kPhrase)).ok());
  for (std::size_t i = 0; i < 3; ++i)
    open_vault.records.entries.push_back(testing::make_test_entry(i));
  const std::vector<std::uint8_t> file = seal_vault(open_vault).value();
  ASSERT_TRUE(methods::unlock_vault(slot, kPassword, made.recovery_key, file).ok());
  const std::vector<methods::EntryCheck> expected = methods::check_entries(slot).value();
  methods::lock(slot);

  for (const Result<std::vector<methods::EntryCheck>>& checked :
       {methods::check_file(kPassword, made.recovery_key, file),
        methods::check_file_with_dek(open_vault.dek.span(), file)}) {
    ASSERT_TRUE(checked.ok());
    ASSERT_EQ(checked.value().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(checked.value()[i].id, expected[i].id);
      EXPECT_EQ(checked.value()[i].name, expected[i].name);
      EXPECT_EQ(checked.value()[i].word_count, expected[i].word_count);
      EXPECT_EQ(checked.value()[i].language, expected[i].language);
      EXPECT_EQ(checked.value()[i].verdict.problem, expected[i].verdict.problem);
    }
  }
  EXPECT_EQ(expected.front().verdict.problem, EntryVerdict::Problem::kNone);
  EXPECT_EQ(expected.back().verdict.problem, EntryVerdict::Problem::kDoesNotOpen);
  expect_error(
      methods::check_file(testing::bytes_of("falsches passwort!"), made.recovery_key, file),
      "Masterpasswort oder Recovery-Key ist falsch");
  expect_error(methods::check_file_with_dek(std::vector<std::uint8_t>(32, 0), file),
               "Vault-Datei ist beschädigt oder manipuliert");
  EXPECT_FALSE(methods::is_unlocked(slot));
}

// The header alone tells what the whole file does.
TEST_F(MethodsTest, HeaderInfoFromTheFirstBytesAndTheSize) {
  MadeVault made = make_vault();
  const std::vector<std::uint8_t>& file = made.created.file;
  const std::span<const std::uint8_t> start = std::span(file).first(192);
  Result<methods::HeaderInfo> info = methods::header_info(start, file.size());
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value().vault_id, methods::vault_id(file).value());
  EXPECT_EQ(result_text(info.value().security).value(),
            result_text(methods::security_info(file)).value());
  expect_error(methods::header_info(start, file.size() + 1), "Ungültiges Vault-Format");
  expect_error(methods::header_info(start.first(100), file.size()), "Ungültiges Vault-Format");
}

TEST_F(MethodsTest, EntriesThroughTheSlot) {
  MadeVault made = make_vault();
  slot.install_open_vault(std::move(made.created.open_vault));

  Result<methods::ChangedFile> file =
      methods::add_entry(slot, "Kalt", "bitcoin", testing::bytes_of(kPhrase));
  ASSERT_TRUE(file.ok()) << error_message(file.error());
  std::string entry_id;
  {
    SlotGuard guard(slot);
    ASSERT_EQ(guard.require_open_vault().value()->records.entries.size(), 1u);
    entry_id = guard.require_open_vault().value()->records.entries[0].id;
  }
  Result<SecretBytes> first = methods::reveal_word(slot, entry_id, 0);
  ASSERT_TRUE(first.ok()) << error_message(first.error());
  EXPECT_EQ(bytes_of(first.value()), testing::bytes_of("abandon"));
  Result<SecretBytes> last = methods::reveal_word(slot, entry_id, 11);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(bytes_of(last.value()), testing::bytes_of("about"));
  expect_error(methods::reveal_word(slot, entry_id, 12),
               "Eingabe ist ungültig: Wortposition ist ungültig");
  expect_error(methods::reveal_word(slot, "nicht da", 0), "Eintrag wurde nicht gefunden");

  // The returned file is the vault as it now is.
  methods::lock(slot);
  ASSERT_TRUE(methods::unlock_vault(slot, kPassword, made.recovery_key, file.value().file()).ok());
  EXPECT_NE(current_summary(slot).find("\"name\":\"Kalt\""), std::string::npos);
  ASSERT_TRUE(methods::delete_entry(slot, entry_id).ok());
  expect_error(methods::delete_entry(slot, entry_id), "Eintrag wurde nicht gefunden");
  EXPECT_NE(current_summary(slot).find("\"entries\":[]"), std::string::npos);
}

TEST_F(MethodsTest, SlotFreeOperations) {
  const std::string key = new_recovery_key();
  EXPECT_EQ(key.size(), 77u);
  EXPECT_EQ(key.rfind("TBRK-", 0), 0u);

  Result<std::string> validation =
      result_text(methods::validate_mnemonic(testing::bytes_of(kPhrase)));
  ASSERT_TRUE(validation.ok());
  EXPECT_EQ(validation.value().rfind("{\"valid\":true", 0), 0u);

  Result<SecretText> matrix = methods::qr_matrix("tindlebox");
  ASSERT_TRUE(matrix.ok());
  EXPECT_EQ(matrix.value().view().rfind("21\n", 0), 0u);
  expect_error(methods::qr_matrix(""), "Eingabe ist ungültig: QR-Inhalt ist ungültig");
  EXPECT_FALSE(methods::is_unlocked(slot));
}

// The one test at the real creation cost: the method installs what it created.
TEST_F(MethodsTest, CreateInstallsTheNewVault) {
  const std::string key = new_recovery_key();
  Result<std::vector<std::uint8_t>> file = methods::create_vault(slot, kPassword, key);
  ASSERT_TRUE(file.ok()) << error_message(file.error());
  EXPECT_EQ(file.value().size(), 65744u);
  EXPECT_TRUE(methods::is_unlocked(slot));
  Result<SecretBytes> dek = methods::export_dek(slot);
  ASSERT_TRUE(dek.ok());
  const std::string summary_after_create = current_summary(slot);
  methods::lock(slot);
  Result<std::string> reopened =
      result_text(methods::open_with_dek(slot, dek.value(), file.value()));
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened.value(), summary_after_create);
}

}  // namespace
}  // namespace tindlebox
