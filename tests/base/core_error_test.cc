#include "base/core_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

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

struct DetailCase {
  ErrorKind kind;
  std::string detail;
  std::size_t detail_bytes;
  std::string message;
};

// Every detail text the library raises, as the user reads it.
const std::vector<DetailCase>& detail_cases() {
  static const std::vector<DetailCase> cases = {
      {ErrorKind::InvalidInput, "Byte-Eingabe konnte nicht gelesen werden", 40,
       "Eingabe ist ungültig: Byte-Eingabe konnte nicht gelesen werden"},
      {ErrorKind::InvalidInput, "Text-Eingabe konnte nicht gelesen werden", 40,
       "Eingabe ist ungültig: Text-Eingabe konnte nicht gelesen werden"},
      {ErrorKind::InvalidInput, "Geräteschlüssel hat falsche Länge", 36,
       "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge"},
      {ErrorKind::InvalidInput, "Masterpasswort muss 12 bis 1024 Bytes lang sein", 47,
       "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein"},
      {ErrorKind::InvalidInput, "Vault ist für dieses Format zu gross", 37,
       "Eingabe ist ungültig: Vault ist für dieses Format zu gross"},
      {ErrorKind::InvalidInput, "Name muss 1 bis 80 Zeichen lang sein", 36,
       "Eingabe ist ungültig: Name muss 1 bis 80 Zeichen lang sein"},
      {ErrorKind::InvalidInput, "Chain-Profil ist ungültig", 26,
       "Eingabe ist ungültig: Chain-Profil ist ungültig"},
      {ErrorKind::InvalidInput, "Vault hat die Höchstzahl von 100000 Einträgen erreicht", 56,
       "Eingabe ist ungültig: Vault hat die Höchstzahl von 100000 Einträgen erreicht"},
      {ErrorKind::InvalidInput, "Wortposition ist ungültig", 26,
       "Eingabe ist ungültig: Wortposition ist ungültig"},
      {ErrorKind::InvalidInput, "QR-Inhalt ist ungültig", 23,
       "Eingabe ist ungültig: QR-Inhalt ist ungültig"},
      {ErrorKind::InvalidInput, "QR-Inhalt ist zu lang", 21,
       "Eingabe ist ungültig: QR-Inhalt ist zu lang"},
      {ErrorKind::InvalidMnemonic, "ungültige Länge", 17,
       "BIP39-Phrase ist ungültig: ungültige Länge"},
      {ErrorKind::InvalidMnemonic, "Text ist nicht UTF-8", 20,
       "BIP39-Phrase ist ungültig: Text ist nicht UTF-8"},
      {ErrorKind::InvalidMnemonic, "Wortliste oder Prüfsumme stimmt nicht", 38,
       "BIP39-Phrase ist ungültig: Wortliste oder Prüfsumme stimmt nicht"},
      {ErrorKind::InvalidMnemonic, "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter", 45,
       "BIP39-Phrase ist ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter"},
  };
  return cases;
}

CoreError error_with(ErrorKind kind, std::string detail) {
  return kind == ErrorKind::InvalidMnemonic ? CoreError::InvalidMnemonic(std::move(detail))
                                            : CoreError::InvalidInput(std::move(detail));
}

TEST(MessageTableTest, HoldsExactlyTheDetailTextsTheUserMaySee) {
  ASSERT_EQ(kDetailTexts.size(), detail_cases().size());
  for (const DetailCase& c : detail_cases()) {
    EXPECT_EQ(c.detail.size(), c.detail_bytes) << c.detail;
    std::size_t found = 0;
    for (const DetailText& d : kDetailTexts) {
      if (d.text == c.detail) {
        ++found;
        EXPECT_EQ(d.kind, c.kind) << c.detail;
      }
    }
    EXPECT_EQ(found, 1u) << c.detail;
  }
}

TEST(MessageTableTest, EveryDetailReachesTheUserInsideItsKindsTemplate) {
  for (const DetailText& d : kDetailTexts) {
    const std::string message = error_message(error_with(d.kind, d.text));
    const std::string_view fixed = kKindMessages[static_cast<std::size_t>(d.kind)].text;
    EXPECT_EQ(message, std::string(fixed) + d.text);
    EXPECT_EQ(message.size(), fixed.size() + std::string_view(d.text).size()) << d.text;
  }
  for (const DetailCase& c : detail_cases()) {
    EXPECT_EQ(error_message(error_with(c.kind, c.detail)), c.message);
  }
}

TEST(MessageTableTest, EveryTextStandsOnceAndEndsWithoutAFullStop) {
  std::set<std::string_view> seen;
  std::vector<std::string_view> texts;
  for (const KindMessage& k : kKindMessages) texts.emplace_back(k.text);
  for (const DetailText& d : kDetailTexts) texts.emplace_back(d.text);
  texts.emplace_back(kValidMnemonicMessage);
  for (const std::string_view text : texts) {
    EXPECT_TRUE(seen.insert(text).second) << text;
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.') << text;
  }
  EXPECT_EQ(std::string_view(kValidMnemonicMessage), "BIP39-Wortliste und Prüfsumme sind gültig");
}

TEST(CoreErrorTest, DetailIsInsertedVerbatim) {
  EXPECT_EQ(error_message(CoreError::InvalidInput("")), "Eingabe ist ungültig: ");
  EXPECT_EQ(error_message(CoreError::InvalidMnemonic("")), "BIP39-Phrase ist ungültig: ");
  const std::string odd = "{} \"quoted\"\nÄrger";
  EXPECT_EQ(error_message(CoreError::InvalidInput(odd)), "Eingabe ist ungültig: " + odd);
  EXPECT_EQ(error_message(CoreError::InvalidMnemonic(odd)), "BIP39-Phrase ist ungültig: " + odd);
}

TEST(CoreErrorTest, KindsCompareWithoutTheirDetail) {
  EXPECT_NE(error_message(CoreError::InvalidInput("a")),
            error_message(CoreError::InvalidMnemonic("a")));
  EXPECT_EQ(CoreError::InvalidInput("a").kind(), CoreError::InvalidInput("b").kind());
  EXPECT_EQ(CoreError::InvalidInput("a").detail(), "a");
  EXPECT_TRUE(CoreError::Locked().detail().empty());
}

}  // namespace
}  // namespace tindlebox
