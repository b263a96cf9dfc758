// The JNI call frame shared by every native method: reading Java arguments into native values,
// making Java results, and turning a CoreError into a thrown IllegalStateException. With
// run_method, each export reads its arguments, calls one operation and returns, and no C++
// exception ever reaches the VM. Only this file, frame.cc and exports.cc see jni.h.
#pragma once

#include <jni.h>

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "native/documents.h"
#include "platform/register_wipe.h"
#include "platform/secret.h"

namespace tindlebox::jni {

// A copy of the array's elements, or InvalidInput ("Byte-Eingabe konnte nicht gelesen werden")
// for null or when the runtime reports an exception for the length. Throws std::bad_alloc when
// the copy cannot be allocated (run_method makes that Internal).
Result<SecretBytes> read_byte_array(JNIEnv* env, jbyteArray array);

// The string as UTF-8, or InvalidInput ("Text-Eingabe konnte nicht gelesen werden") for null, an
// object that is not a java.lang.String, or a failing runtime call. Every text argument comes
// back as SecretText, so recovery key texts are wiped along with the rest. An unpaired surrogate
// is not a failure (see modified_utf8.h). Internal when the copy cannot be allocated; may
// throw std::bad_alloc while forming an error (run_method makes that Internal too).
Result<SecretText> read_text(JNIEnv* env, jstring text);

// A new Java string holding `text`, or null with Internal thrown when the runtime cannot make it.
jstring make_text_result(JNIEnv* env, std::string_view text) noexcept;

// A new Java byte array with the bytes of `bytes`, or null with Internal thrown. It only reads
// `bytes`; the caller still owns (and wipes) them.
jbyteArray make_bytes_result(JNIEnv* env, std::span<const std::uint8_t> bytes) noexcept;

// Leaves a pending java.lang.IllegalStateException carrying the error's message. An exception
// the runtime left pending is cleared first, since JNI allows neither FindClass nor ThrowNew
// while one is pending. If the class cannot be found or ThrowNew fails, nothing else is tried.
void throw_core_error(JNIEnv* env, const CoreError& error) noexcept;

inline jstring make_result(JNIEnv* env, std::string_view text) noexcept {
  return make_text_result(env, text);
}
inline jstring make_result(JNIEnv* env, const std::string& text) noexcept {
  return make_text_result(env, text);
}
inline jstring make_result(JNIEnv* env, const SecretText& text) noexcept {
  return make_text_result(env, text.view());
}
inline jbyteArray make_result(JNIEnv* env, const std::vector<std::uint8_t>& bytes) noexcept {
  return make_bytes_result(env, bytes);
}
inline jbyteArray make_result(JNIEnv* env, const SecretBytes& bytes) noexcept {
  return make_bytes_result(env, bytes);
}

// A typed result (summary, security information, mnemonic verdict, vault id) as the text of
// native/documents.h; Internal thrown when that text cannot be written.
template <class T>
requires requires(const T& typed) {
  { result_text(typed) } -> std::same_as<Result<std::string>>;
}
jstring make_result(JNIEnv* env, const T& typed) noexcept {
  Result<std::string> text = CoreError::Internal();
  try {
    text = result_text(typed);
  } catch (...) {
  }
  if (!text.ok()) {
    throw_core_error(env, text.error());
    return nullptr;
  }
  return make_text_result(env, text.value());
}

// A byte[] result whose work has already taken effect (a vault change sealed into the file it
// carries): when its Java array cannot be made, the frame says it was not delivered, and the
// change is undone where it is held. That runs after the runtime calls, so the lock it takes
// is never held while the runtime is called.
template <class T>
concept UndoneUnlessDelivered = requires(const T& outcome) {
  { outcome.bytes() } -> std::convertible_to<std::span<const std::uint8_t>>;
  { outcome.not_delivered() }
  noexcept;
};

template <UndoneUnlessDelivered T>
jbyteArray make_result(JNIEnv* env, const T& outcome) noexcept {
  const jbyteArray array = make_bytes_result(env, outcome.bytes());
  if (array == nullptr) outcome.not_delivered();
  return array;
}

// Runs `body` (which reads the arguments and calls one operation, returning its Result) and
// hands the outcome to the frame: the Java result on success, otherwise null with the error
// thrown. The argument copies die with `body`'s frame, before the result is made; the native
// result is released (wiped, for secrets) after it. Any C++ exception becomes Internal. The
// vector registers are cleared last, after the runtime has copied the result and every native
// copy is gone, so no secret the call moved through them goes back to the caller's thread.
template <class Body>
auto run_method(JNIEnv* env, Body&& body) noexcept {
  using Outcome = std::invoke_result_t<Body&>;
  using JavaResult = decltype(make_result(env, std::declval<Outcome&>().value()));
  const VectorRegisterWipe wipe_on_return;
  try {
    Outcome outcome = body();
    if (outcome.ok()) return make_result(env, outcome.value());
    throw_core_error(env, outcome.take_error());
  } catch (...) {
    throw_core_error(env, CoreError::Internal());
  }
  return JavaResult{nullptr};
}

}  // namespace tindlebox::jni
