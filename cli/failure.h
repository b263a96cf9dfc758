// How a command ends early: a usage error (exit status 2, the command's short usage is shown)
// or a failure with its exit status and message. Both are thrown and caught in main, so that
// every guard on the way out (terminal settings, wiping buffers, the locked vault, the
// temporary file) runs. The statuses are part of the tool's interface for scripts and are
// listed in docs/recovery.md.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "base/core_error.h"
#include "base/result.h"

namespace tindlebox::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // anything not listed below
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCredentials = 3;  // wrong password, recovery key or device key
inline constexpr int kExitNotAVault = 4;    // missing, unreadable, damaged or foreign file
inline constexpr int kExitBusy = 5;         // locked or changed by another writer

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, int status = kExitFailure, std::string hint = {})
      : std::runtime_error(message), status_(status), hint_(std::move(hint)) {}
  int status() const { return status_; }
  // The tool's own advice, shown on a line after the message; empty for none.
  const std::string& hint() const { return hint_; }

 private:
  int status_;
  std::string hint_;
};

// The exit status a library error ends the command with.
inline int exit_status_of(const CoreError& error) {
  switch (error.kind()) {
    case ErrorKind::WrongCredentials:
    case ErrorKind::InvalidRecoveryKey:
      return kExitCredentials;
    case ErrorKind::InvalidFormat:
    case ErrorKind::UnsupportedVersion:
    case ErrorKind::Tampered:
      return kExitNotAVault;
    default:
      return kExitFailure;
  }
}

// The library's message for `error`, as a Failure.
[[noreturn]] inline void fail(const CoreError& error, std::string hint = {}) {
  throw Failure(error_message(error), exit_status_of(error), std::move(hint));
}

// The value of `result`, or a Failure carrying the library's message.
template <class T>
T take(Result<T> result) {
  if (!result.ok()) fail(result.error());
  return std::move(result).value();
}

}  // namespace tindlebox::cli
