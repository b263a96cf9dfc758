// Result<T>: the value of an operation or the CoreError that ended it. Every operation of the
// library returns one; a caller checks ok() before touching value().
#pragma once

#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/core_error.h"

namespace tindlebox {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}          // NOLINT: implicit
  Result(CoreError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }

  T& value() & { return checked_value(); }
  const T& value() const& { return const_cast<Result*>(this)->checked_value(); }
  T&& value() && { return std::move(checked_value()); }

  const CoreError& error() const { return checked_error(); }
  CoreError take_error() { return std::move(checked_error()); }

 private:
  T& checked_value() {
    if (state_.index() != 0) std::abort();  // reading a value that is not there is a bug
    return std::get<0>(state_);
  }
  CoreError& checked_error() const {
    if (state_.index() != 1) std::abort();
    return const_cast<CoreError&>(std::get<1>(state_));
  }

  std::variant<T, CoreError> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CoreError error) : error_(std::move(error)) {}  // NOLINT: implicit

  bool ok() const { return !error_.has_value(); }
  const CoreError& error() const {
    if (!error_) std::abort();
    return *error_;
  }
  CoreError take_error() {
    if (!error_) std::abort();
    return std::move(*error_);
  }

 private:
  std::optional<CoreError> error_;
};

}  // namespace tindlebox

// The macros take declarations and expressions as arguments, which cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)

// Propagates the error of a Result<…> expression out of the enclosing function.
#define TB_TRY(expr)                                              \
  do {                                                            \
    auto tb_try_result_ = (expr);                                 \
    if (!tb_try_result_.ok()) return tb_try_result_.take_error(); \
  } while (0)

#define TB_CONCAT_INNER_(a, b) a##b
#define TB_CONCAT_(a, b) TB_CONCAT_INNER_(a, b)

// `TB_ASSIGN_OR_RETURN(auto key, parse_key(text));` declares `key` from the value, or returns
// the error from the enclosing function.
#define TB_ASSIGN_OR_RETURN(decl, expr) \
  TB_ASSIGN_OR_RETURN_IMPL_(TB_CONCAT_(tb_result_, __LINE__), decl, expr)
#define TB_ASSIGN_OR_RETURN_IMPL_(tmp, decl, expr) \
  auto tmp = (expr);                               \
  if (!tmp.ok()) return tmp.take_error();          \
  decl = std::move(tmp).value()

// NOLINTEND(bugprone-macro-parentheses)
