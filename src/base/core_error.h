// The library's single error type: twelve kinds, two of which carry a detail text, and the
// German message of each. Everything below the JNI frame reports failure through this type.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tindlebox {

enum class ErrorKind : std::uint8_t {
  InvalidFormat,
  UnsupportedVersion,
  Tampered,
  WrongCredentials,
  InvalidRecoveryKey,
  InvalidMnemonic,
  Locked,
  EntryNotFound,
  InvalidInput,
  RandomUnavailable,
  CryptoFailure,
  Internal,
};

class CoreError {
 public:
  static CoreError InvalidFormat() { return CoreError(ErrorKind::InvalidFormat); }
  static CoreError UnsupportedVersion() { return CoreError(ErrorKind::UnsupportedVersion); }
  static CoreError Tampered() { return CoreError(ErrorKind::Tampered); }
  static CoreError WrongCredentials() { return CoreError(ErrorKind::WrongCredentials); }
  static CoreError InvalidRecoveryKey() { return CoreError(ErrorKind::InvalidRecoveryKey); }
  static CoreError InvalidMnemonic(std::string detail) {
    return CoreError(ErrorKind::InvalidMnemonic, std::move(detail));
  }
  static CoreError Locked() { return CoreError(ErrorKind::Locked); }
  static CoreError EntryNotFound() { return CoreError(ErrorKind::EntryNotFound); }
  static CoreError InvalidInput(std::string detail) {
    return CoreError(ErrorKind::InvalidInput, std::move(detail));
  }
  static CoreError RandomUnavailable() { return CoreError(ErrorKind::RandomUnavailable); }
  static CoreError CryptoFailure() { return CoreError(ErrorKind::CryptoFailure); }
  static CoreError Internal() { return CoreError(ErrorKind::Internal); }

  ErrorKind kind() const { return kind_; }
  // Empty for the ten kinds without a detail.
  const std::string& detail() const { return detail_; }

 private:
  explicit CoreError(ErrorKind kind, std::string detail = {})
      : kind_(kind), detail_(std::move(detail)) {}

  ErrorKind kind_;
  std::string detail_;
};

// The German text the user sees for `error`: the kind's message, with the detail inserted
// verbatim after "…: " for InvalidMnemonic and InvalidInput. Never fails. The texts, and every
// detail text raised anywhere, are in base/messages.h.
std::string error_message(const CoreError& error);

}  // namespace tindlebox
