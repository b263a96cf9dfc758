// What each native method of NativeCore may throw, by kind: the one list of it. The table of
// native methods in docs/jni-contract.md and the JVM suite's garbage test are checked against it
// (tests/native/java_contract_test.cc, java/test/.../ContractTest.java), and every method of
// NativeCore.java must have its row.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/core_error.h"

namespace tindlebox {

// A set of error kinds.
class ErrorKinds {
 public:
  constexpr ErrorKinds(std::initializer_list<ErrorKind> kinds) {
    for (const ErrorKind kind : kinds) bits_ |= bit(kind);
  }
  constexpr bool contains(ErrorKind kind) const { return (bits_ & bit(kind)) != 0; }
  constexpr bool operator==(const ErrorKinds&) const = default;

 private:
  static constexpr std::uint16_t bit(ErrorKind kind) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind));
  }
  std::uint16_t bits_ = 0;
};

struct MethodErrors {
  std::string_view method;  // the Java name
  ErrorKinds errors;        // empty: the method never throws
};

inline constexpr auto kMethodErrors = std::to_array<MethodErrors>({
    {"nativeAddEntry",
     {ErrorKind::InvalidInput, ErrorKind::Locked, ErrorKind::InvalidMnemonic,
      ErrorKind::RandomUnavailable, ErrorKind::CryptoFailure, ErrorKind::Internal}},
    {"nativeCoreVersion", {ErrorKind::Internal}},
    {"nativeCreateVault",
     {ErrorKind::InvalidInput, ErrorKind::InvalidRecoveryKey, ErrorKind::RandomUnavailable,
      ErrorKind::CryptoFailure, ErrorKind::Internal}},
    {"nativeDeleteEntry",
     {ErrorKind::InvalidInput, ErrorKind::Locked, ErrorKind::EntryNotFound,
      ErrorKind::RandomUnavailable, ErrorKind::CryptoFailure, ErrorKind::Internal}},
    {"nativeExportDek", {ErrorKind::Locked, ErrorKind::Internal}},
    {"nativeGenerateRecoveryKey", {ErrorKind::RandomUnavailable, ErrorKind::Internal}},
    {"nativeIsUnlocked", {}},
    {"nativeLock", {}},
    {"nativeOpenWithDek",
     {ErrorKind::InvalidInput, ErrorKind::InvalidFormat, ErrorKind::UnsupportedVersion,
      ErrorKind::Tampered, ErrorKind::Internal}},
    {"nativeQrMatrix", {ErrorKind::InvalidInput, ErrorKind::Internal}},
    {"nativeRevealWord",
     {ErrorKind::InvalidInput, ErrorKind::Locked, ErrorKind::EntryNotFound,
      ErrorKind::InvalidFormat, ErrorKind::Tampered, ErrorKind::Internal}},
    {"nativeSecurityInfo",
     {ErrorKind::InvalidInput, ErrorKind::InvalidFormat, ErrorKind::UnsupportedVersion,
      ErrorKind::Internal}},
    {"nativeSummary", {ErrorKind::Locked, ErrorKind::Internal}},
    {"nativeUnlockVault",
     {ErrorKind::InvalidInput, ErrorKind::InvalidFormat, ErrorKind::UnsupportedVersion,
      ErrorKind::InvalidRecoveryKey, ErrorKind::WrongCredentials, ErrorKind::Tampered,
      ErrorKind::CryptoFailure, ErrorKind::Internal}},
    {"nativeValidateMnemonic", {ErrorKind::InvalidInput, ErrorKind::Internal}},
    {"nativeVaultId",
     {ErrorKind::InvalidInput, ErrorKind::InvalidFormat, ErrorKind::UnsupportedVersion,
      ErrorKind::Internal}},
});

}  // namespace tindlebox
