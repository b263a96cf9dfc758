// How a command ends early: a usage error (exit status 2, the command's short usage is shown)
// or a failure (exit status 1: a vault error with the library's German message, or a file or
// terminal problem). Both are thrown and caught in main, so that every guard on the way out
// (terminal settings, wiping buffers, the locked vault) runs.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "base/core_error.h"
#include "base/result.h"

namespace tindlebox::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// The library's message for `error`, as a Failure.
[[noreturn]] inline void fail(const CoreError& error) { throw Failure(error_message(error)); }

// The value of `result`, or a Failure carrying the library's message.
template <class T>
T take(Result<T> result) {
  if (!result.ok()) fail(result.error());
  return std::move(result).value();
}

}  // namespace tindlebox::cli
