#include "base/core_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindlebox {
namespace {

struct MessageCase {
  CoreError error;
  std::string message;
  std::size_t bytes;
};

TEST(CoreErrorTest, EveryKindHasItsMessageByteForByte) {
  const std::vector<MessageCase> cases = {
      {CoreError::InvalidFormat(), "Ungültiges Vault-Format", 24},
      {CoreError::UnsupportedVersion(), "Nicht unterstützte Vault-Version", 33},
      {CoreError::Tampered(), "Vault-Datei ist beschädigt oder manipuliert", 44},
      {CoreError::WrongCredentials(), "Masterpasswort oder Recovery-Key ist falsch", 43},
      {CoreError::InvalidRecoveryKey(), "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme",
       59},
      {CoreError::InvalidMnemonic("x"), "BIP39-Phrase ist ungültig: x", 29},
      {CoreError::Locked(), "Vault ist gesperrt", 18},
      {CoreError::EntryNotFound(), "Eintrag wurde nicht gefunden", 28},
      {CoreError::InvalidInput("x"), "Eingabe ist ungültig: x", 24},
      {CoreError::RandomUnavailable(), "Kryptografischer Zufallsgenerator ist nicht verfügbar", 54},
      {CoreError::CryptoFailure(), "Kryptografischer Vorgang ist fehlgeschlagen", 43},
      {CoreError::Internal(), "Interner Fehler", 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_message(c.error), c.message);
    EXPECT_EQ(error_message(c.error).size(), c.bytes) << c.message;
  }
}

TEST(CoreErrorTest, DetailIsInsertedVerbatim) {
  EXPECT_EQ(error_message(CoreError::InvalidInput("")), "Eingabe ist ungültig: ");
  EXPECT_EQ(error_message(CoreError::InvalidMnemonic("")), "BIP39-Phrase ist ungültig: ");
  const std::string odd = "{} \"quoted\"\nÄrger";
  EXPECT_EQ(error_message(CoreError::InvalidInput(odd)), "Eingabe ist ungültig: " + odd);
  EXPECT_EQ(error_message(CoreError::InvalidMnemonic(odd)), "BIP39-Phrase ist ungültig: " + odd);
}

TEST(CoreErrorTest, KindsCompareWithoutTheirDetail) {
  EXPECT_NE(error_message(CoreError::InvalidInput("a")), error_message(CoreError::InvalidMnemonic("a")));
  EXPECT_EQ(CoreError::InvalidInput("a").kind(), CoreError::InvalidInput("b").kind());
  EXPECT_EQ(CoreError::InvalidInput("a").detail(), "a");
  EXPECT_TRUE(CoreError::Locked().detail().empty());
}

}  // namespace
}  // namespace tindlebox
