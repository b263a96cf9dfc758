// Message texts of the error kinds. The texts are part of the library's contract with the app:
// they are shown to users and matched by the Java side, so they are kept byte for byte.
#include "base/core_error.h"

namespace tindlebox {

std::string error_message(const CoreError& error) {
  switch (error.kind()) {
    case ErrorKind::InvalidFormat:
      return "Ungültiges Vault-Format";
    case ErrorKind::UnsupportedVersion:
      return "Nicht unterstützte Vault-Version";
    case ErrorKind::Tampered:
      return "Vault-Datei ist beschädigt oder manipuliert";
    case ErrorKind::WrongCredentials:
      return "Masterpasswort oder Recovery-Key ist falsch";
    case ErrorKind::InvalidRecoveryKey:
      return "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme";
    case ErrorKind::InvalidMnemonic:
      return "BIP39-Phrase ist ungültig: " + error.detail();
    case ErrorKind::Locked:
      return "Vault ist gesperrt";
    case ErrorKind::EntryNotFound:
      return "Eintrag wurde nicht gefunden";
    case ErrorKind::InvalidInput:
      return "Eingabe ist ungültig: " + error.detail();
    case ErrorKind::RandomUnavailable:
      return "Kryptografischer Zufallsgenerator ist nicht verfügbar";
    case ErrorKind::CryptoFailure:
      return "Kryptografischer Vorgang ist fehlgeschlagen";
    case ErrorKind::Internal:
      return "Interner Fehler";
  }
  return "Interner Fehler";
}

}  // namespace tindlebox
