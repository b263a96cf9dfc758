// Every text of the library that a user can see, byte for byte: the message of each error
// kind, every detail text an operation raises, and the verdict on a valid mnemonic. The texts
// are part of the contract with the app (shown to users, matched by the Java side), so they all
// live here, in German, and the tests run over these tables.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/core_error.h"

namespace tindlebox {

struct KindMessage {
  ErrorKind kind;
  // The kind's name where people read it: docs/jni-contract.md, the table of what each method
  // may throw, and in upper snake case the constants of the Java enum CoreErrorKind.
  const char* name;
  // For InvalidMnemonic and InvalidInput the fixed part ahead of the detail, ending in ": ".
  const char* text;
};

// One message per kind, in the declaration order of ErrorKind. CoreErrorKind.java holds the same
// rows in the same order; tests/native/java_contract_test.cc compares the two.
inline constexpr std::array<KindMessage, 12> kKindMessages = {{
    {ErrorKind::InvalidFormat, "InvalidFormat", "Ungültiges Vault-Format"},
    {ErrorKind::UnsupportedVersion, "UnsupportedVersion", "Nicht unterstützte Vault-Version"},
    {ErrorKind::Tampered, "Tampered", "Vault-Datei ist beschädigt oder manipuliert"},
    {ErrorKind::WrongCredentials, "WrongCredentials",
     "Masterpasswort oder Recovery-Key ist falsch"},
    {ErrorKind::InvalidRecoveryKey, "InvalidRecoveryKey",
     "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme"},
    {ErrorKind::InvalidMnemonic, "InvalidMnemonic", "BIP39-Phrase ist ungültig: "},
    {ErrorKind::Locked, "Locked", "Vault ist gesperrt"},
    {ErrorKind::EntryNotFound, "EntryNotFound", "Eintrag wurde nicht gefunden"},
    {ErrorKind::InvalidInput, "InvalidInput", "Eingabe ist ungültig: "},
    {ErrorKind::RandomUnavailable, "RandomUnavailable",
     "Kryptografischer Zufallsgenerator ist nicht verfügbar"},
    {ErrorKind::CryptoFailure, "CryptoFailure", "Kryptografischer Vorgang ist fehlgeschlagen"},
    {ErrorKind::Internal, "Internal", "Interner Fehler"},
}};

constexpr bool kind_messages_in_order() {
  for (std::size_t i = 0; i < kKindMessages.size(); ++i) {
    if (static_cast<std::size_t>(kKindMessages[i].kind) != i) return false;
  }
  return true;
}
static_assert(kind_messages_in_order(), "kKindMessages[k] must belong to kind k");

// The detail texts, named after the rule that was broken.
namespace detail_text {
// InvalidInput
inline constexpr const char* kUnreadableBytes = "Byte-Eingabe konnte nicht gelesen werden";
inline constexpr const char* kUnreadableText = "Text-Eingabe konnte nicht gelesen werden";
inline constexpr const char* kDeviceKeyLength = "Geräteschlüssel hat falsche Länge";
inline constexpr const char* kPasswordLength = "Masterpasswort muss 12 bis 1024 Bytes lang sein";
inline constexpr const char* kVaultTooLarge = "Vault ist für dieses Format zu gross";
inline constexpr const char* kNameLength = "Name muss 1 bis 80 Zeichen lang sein";
inline constexpr const char* kChainProfile = "Chain-Profil ist ungültig";
inline constexpr const char* kEntryLimit = "Vault hat die Höchstzahl von 100000 Einträgen erreicht";
inline constexpr const char* kWordPosition = "Wortposition ist ungültig";
inline constexpr const char* kQrText = "QR-Inhalt ist ungültig";
inline constexpr const char* kQrTooLong = "QR-Inhalt ist zu lang";
// InvalidMnemonic
inline constexpr const char* kPhraseLength = "ungültige Länge";
inline constexpr const char* kPhraseNotUtf8 = "Text ist nicht UTF-8";
inline constexpr const char* kPhraseWordCount = "BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter";
inline constexpr const char* kPhraseNoList = "Wortliste oder Prüfsumme stimmt nicht";
}  // namespace detail_text

struct DetailText {
  ErrorKind kind;
  const char* text;
};

// Every detail text with the kind that carries it.
inline constexpr std::array<DetailText, 15> kDetailTexts = {{
    {ErrorKind::InvalidInput, detail_text::kUnreadableBytes},
    {ErrorKind::InvalidInput, detail_text::kUnreadableText},
    {ErrorKind::InvalidInput, detail_text::kDeviceKeyLength},
    {ErrorKind::InvalidInput, detail_text::kPasswordLength},
    {ErrorKind::InvalidInput, detail_text::kVaultTooLarge},
    {ErrorKind::InvalidInput, detail_text::kNameLength},
    {ErrorKind::InvalidInput, detail_text::kChainProfile},
    {ErrorKind::InvalidInput, detail_text::kEntryLimit},
    {ErrorKind::InvalidInput, detail_text::kWordPosition},
    {ErrorKind::InvalidInput, detail_text::kQrText},
    {ErrorKind::InvalidInput, detail_text::kQrTooLong},
    {ErrorKind::InvalidMnemonic, detail_text::kPhraseLength},
    {ErrorKind::InvalidMnemonic, detail_text::kPhraseNotUtf8},
    {ErrorKind::InvalidMnemonic, detail_text::kPhraseWordCount},
    {ErrorKind::InvalidMnemonic, detail_text::kPhraseNoList},
}};

// The "message" of the validation document for a phrase that passes.
inline constexpr const char* kValidMnemonicMessage = "BIP39-Wortliste und Prüfsumme sind gültig";

// Advice for a device key that does not open a vault: the payload failing its check under a
// key of the right length means, far more often than a damaged file, the key of another vault.
// Shown after the error's message by the command line and the recovery page alike.
inline constexpr std::string_view kOtherVaultDeviceKeyHint =
    "Mit einem Geräteschlüssel heisst das meist, dass der Schlüssel zu einem anderen Vault "
    "gehört; sonst ist die Datei beschädigt.";

// The advice for `error` from opening with a device key; empty when there is none.
inline std::string_view device_key_hint(const CoreError& error) {
  return error.kind() == ErrorKind::Tampered ? kOtherVaultDeviceKeyHint : std::string_view();
}

}  // namespace tindlebox
