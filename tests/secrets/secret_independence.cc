// Every operation of the method table on small vaults, with the secrets it is given marked
// (platform/declassify.h) and run under memcheck by CTest: the password, the recovery key text
// (generated, so its bytes are marked where they are drawn, and typed in another form), the
// phrases, the device key. The data key is marked where it is drawn; the KEK, the entropy and
// the revealed words are computed from marked bytes. A branch or an address that depends on any
// of them and is not declassified by the library is reported and fails the test. The test
// itself looks only at what the library declassified, or declassifies a copy first.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/checks.h"
#include "native/methods.h"
#include "native/slot.h"
#include "platform/declassify.h"
#include "platform/secret.h"
#include "support/mnemonic_fixtures.h"
#include "support/vault_fixtures.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

using testing::kCheapKdfParams;
using testing::mnemonic_from_entropy;

SecretBytes secret_of(std::string_view text) {
  SecretBytes bytes(text.begin(), text.end());
  mark_secret(bytes.data(), bytes.size());
  return bytes;
}

std::string_view view_of(const SecretBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::uint8_t> entropy(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed * 37 + i * 101);
  return out;
}

// The phrases added and validated: each list's form of the same kind of input, typed with
// extra white space, in NFC (é and Hangul syllables as one code point) and with ideographic
// spaces.
struct TypedPhrase {
  std::string text;
  std::uint8_t word_count;
  std::string_view language;
};

std::vector<TypedPhrase> typed_phrases() {
  std::vector<TypedPhrase> out;
  out.push_back({mnemonic_from_entropy(entropy(16, 1), "English"), 12, "English"});
  out.push_back(
      {"  " + mnemonic_from_entropy(entropy(32, 2), "English", " \t ") + "\n", 24, "English"});
  out.push_back({mnemonic_from_entropy(entropy(20, 3), "Japanese", "\u3000"), 15, "Japanese"});
  out.push_back({mnemonic_from_entropy(entropy(24, 4), "Spanish"), 18, "Spanish"});
  out.push_back({mnemonic_from_entropy(entropy(28, 5), "Korean"), 21, "Korean"});
  out.push_back({mnemonic_from_entropy(entropy(16, 6), "Czech"), 12, "Czech"});
  return out;
}

class SecretIndependenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<SecretText> generated = methods::generate_recovery_key();
    ASSERT_TRUE(generated.ok());
    recovery_key_ = std::move(generated.value());
    Result<CreatedVault> created = create_vault(password_, recovery_key_.view(), kCheapKdfParams);
    ASSERT_TRUE(created.ok());
    file_ = created.value().file;
    slot_.install_open_vault(std::move(created.value().open_vault));
  }

  VaultSlot slot_;
  SecretBytes password_ = secret_of("ein Masterpasswort, lang genug");
  SecretText recovery_key_;
  std::vector<std::uint8_t> file_;
};

TEST_F(SecretIndependenceTest, UnlockWithEitherFormOfTheRecoveryKeyAndWithTheDeviceKey) {
  methods::lock(slot_);
  EXPECT_FALSE(methods::is_unlocked(slot_));
  ASSERT_TRUE(methods::unlock_vault(slot_, password_, recovery_key_.view(), file_).ok());

  // The same key typed in lower case with spaces between the groups: a byte-wise OR of 0x20
  // lowers the letters and leaves digits and dashes as they are.
  SecretText typed;
  for (std::size_t i = 0; i < recovery_key_.size(); ++i) {
    typed.push_back(static_cast<char>(recovery_key_.data()[i] | 0x20));
    if (i % 5 == 4) typed.push_back(' ');
  }
  methods::lock(slot_);
  ASSERT_TRUE(methods::unlock_vault(slot_, password_, typed.view(), file_).ok());

  const SecretBytes wrong = secret_of("ein anderes Passwort, auch lang");
  methods::lock(slot_);
  const Result<VaultSummary> refused = methods::unlock_vault(slot_, wrong, typed.view(), file_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), ErrorKind::WrongCredentials);

  ASSERT_TRUE(methods::unlock_vault(slot_, password_, recovery_key_.view(), file_).ok());
  Result<SecretBytes> dek = methods::export_dek(slot_);
  ASSERT_TRUE(dek.ok());
  mark_secret(dek.value().data(), dek.value().size());
  methods::lock(slot_);
  ASSERT_TRUE(methods::open_with_dek(slot_, dek.value(), file_).ok());
  EXPECT_TRUE(methods::is_unlocked(slot_));
}

TEST_F(SecretIndependenceTest, ValidateAddRevealCheckAndDelete) {
  std::vector<std::uint8_t> file = file_;
  std::vector<std::string> ids;
  for (const TypedPhrase& typed : typed_phrases()) {
    SCOPED_TRACE(typed.language);
    const SecretBytes phrase = secret_of(typed.text);
    const Result<MnemonicValidation> verdict = methods::validate_mnemonic(phrase);
    ASSERT_TRUE(verdict.ok());
    EXPECT_TRUE(verdict.value().valid);
    EXPECT_EQ(verdict.value().word_count, typed.word_count);
    EXPECT_EQ(verdict.value().language, typed.language);

    Result<methods::ChangedFile> added = methods::add_entry(slot_, "Wallet", "bitcoin", phrase);
    ASSERT_TRUE(added.ok());
    file = added.value().file();
    const Result<std::vector<std::string>> same = methods::entries_with_phrase(slot_, phrase);
    ASSERT_TRUE(same.ok());
    ASSERT_EQ(same.value().size(), 1u);
    ids.push_back(same.value()[0]);
  }
  const Result<VaultSummary> summary = methods::summary(slot_);
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary.value().entries.size(), ids.size());
  ASSERT_TRUE(methods::check_entries(slot_).ok());

  for (const std::string& id : ids) {
    for (std::int32_t position : {0, 5, 11}) {
      Result<SecretBytes> word = methods::reveal_word(slot_, id, position);
      ASSERT_TRUE(word.ok());
      EXPECT_FALSE(word.value().empty());
    }
  }
  // The first phrase's first word, looked at once it is declassified here.
  Result<SecretBytes> first = methods::reveal_word(slot_, ids[0], 0);
  ASSERT_TRUE(first.ok());
  declassify(first.value().data(), first.value().size());
  EXPECT_EQ(view_of(first.value()),
            typed_phrases()[0].text.substr(0, view_of(first.value()).size()));

  // The file of the adds unlocks again, and its entries reveal the same way.
  methods::lock(slot_);
  ASSERT_TRUE(methods::unlock_vault(slot_, password_, recovery_key_.view(), file).ok());
  ASSERT_TRUE(methods::reveal_word(slot_, ids.back(), 3).ok());
  EXPECT_TRUE(methods::security_info(file).ok());
  EXPECT_TRUE(methods::vault_id(file).ok());
  for (const std::string& id : ids) ASSERT_TRUE(methods::delete_entry(slot_, id).ok());
}

TEST_F(SecretIndependenceTest, InvalidPhrasesAreVerdictsToo) {
  const std::string valid = mnemonic_from_entropy(entropy(16, 7), "English");
  const std::string wrong_checksum = "abandon " + valid.substr(valid.find(' ') + 1);
  struct Case {
    std::string text;
    std::uint64_t word_count;
  };
  const std::vector<Case> cases = {
      {wrong_checksum, 12},
      {valid.substr(0, valid.rfind(' ')), 11},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abandonx",
       12},
      {"Abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "about",
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SecretBytes phrase = secret_of(c.text);
    const Result<MnemonicValidation> verdict = methods::validate_mnemonic(phrase);
    ASSERT_TRUE(verdict.ok());
    EXPECT_FALSE(verdict.value().valid);
    EXPECT_EQ(verdict.value().word_count, c.word_count);
    EXPECT_FALSE(methods::add_entry(slot_, "Wallet", "bitcoin", phrase).ok());
  }
}

TEST_F(SecretIndependenceTest, MalformedRecoveryKeysAreRefused) {
  methods::lock(slot_);
  SecretText bad_check(recovery_key_.view());
  bad_check.data()[bad_check.size() - 1] ^= 1;  // the last check character, another letter
  SecretText short_key(recovery_key_.view().substr(0, recovery_key_.size() - 1));
  for (const SecretText* key : {&bad_check, &short_key}) {
    const Result<VaultSummary> refused =
        methods::unlock_vault(slot_, password_, key->view(), file_);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidRecoveryKey);
  }
}

TEST_F(SecretIndependenceTest, PublicOperations) {
  EXPECT_FALSE(methods::core_version().empty());
  EXPECT_TRUE(methods::qr_matrix("bitcoin:bc1qexample").ok());
}

}  // namespace
}  // namespace tindlebox
