// Every reader and maker checks the runtime exactly where JNI can fail (a null result or a
// pending exception) and never calls into the runtime with an exception pending, except for the
// calls JNI allows then (ExceptionCheck, ExceptionClear, Release…, DeleteLocalRef).
#include "native/jni/frame.h"

#include <cstring>
#include <limits>

#include "base/messages.h"
#include "native/jni/modified_utf8.h"
#include "platform/wipe.h"

namespace tindlebox::jni {
namespace {

constexpr const char* kExceptionClass = "java/lang/IllegalStateException";
// error_message(Internal), spelled out for the path on which forming a message failed.
constexpr const char* kInternalMessage = "Interner Fehler";

void delete_local(JNIEnv* env, jobject ref) noexcept {
  if (ref != nullptr) env->DeleteLocalRef(ref);
}

// True when `text` is a java.lang.String, checked through the runtime rather than trusted.
bool is_java_string(JNIEnv* env, jstring text) noexcept {
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr || env->ExceptionCheck()) {
    delete_local(env, string_class);
    return false;
  }
  jclass actual_class = env->GetObjectClass(text);
  bool is_string = false;
  if (actual_class != nullptr && !env->ExceptionCheck()) {
    is_string =
        env->IsAssignableFrom(actual_class, string_class) == JNI_TRUE && !env->ExceptionCheck();
  }
  delete_local(env, actual_class);
  delete_local(env, string_class);
  return is_string;
}

// Hands the runtime's modified UTF-8 bytes back. A copy the runtime made for this call is
// zeroed first: it may hold a recovery key, and the runtime frees it without wiping. Bytes that
// are not a copy are the string's own and stay untouched.
void release_utf_chars(JNIEnv* env, jstring text, const char* chars, jboolean is_copy) noexcept {
  if (is_copy == JNI_TRUE) secure_wipe(const_cast<char*>(chars), std::strlen(chars));
  env->ReleaseStringUTFChars(text, chars);
}

void throw_illegal_state(JNIEnv* env, const char* modified_utf8_message) noexcept {
  jclass exception_class = env->FindClass(kExceptionClass);
  if (exception_class == nullptr) return;
  env->ThrowNew(exception_class, modified_utf8_message);
  env->DeleteLocalRef(exception_class);
}

}  // namespace

Result<SecretBytes> read_byte_array(JNIEnv* env, jbyteArray array) {
  if (array == nullptr) return CoreError::InvalidInput(detail_text::kUnreadableBytes);
  const jsize length = env->GetArrayLength(array);
  if (env->ExceptionCheck() || length < 0) {
    return CoreError::InvalidInput(detail_text::kUnreadableBytes);
  }
  SecretBytes bytes(static_cast<std::size_t>(length));
  if (length > 0) {
    env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
  }
  return bytes;
}

Result<SecretText> read_text(JNIEnv* env, jstring text) {
  if (text == nullptr || !is_java_string(env, text)) {
    return CoreError::InvalidInput(detail_text::kUnreadableText);
  }
  jboolean is_copy = JNI_FALSE;
  const char* chars = env->GetStringUTFChars(text, &is_copy);
  if (chars == nullptr || env->ExceptionCheck()) {
    if (chars != nullptr) release_utf_chars(env, text, chars, is_copy);
    return CoreError::InvalidInput(detail_text::kUnreadableText);
  }
  // Modified UTF-8 never holds a zero byte, so the terminator marks the end. The runtime's
  // buffer is released on every path, also when the copy cannot be allocated.
  Result<SecretText> decoded = CoreError::Internal();
  try {
    decoded = modified_utf8_to_utf8(std::string_view(chars, std::strlen(chars)));
  } catch (...) {
  }
  release_utf_chars(env, text, chars, is_copy);
  return decoded;
}

jstring make_text_result(JNIEnv* env, std::string_view text) noexcept {
  jstring result = nullptr;
  try {
    SecretText modified = utf8_to_modified_utf8(text);
    modified.push_back('\0');
    result = env->NewStringUTF(modified.data());
  } catch (...) {
  }
  if (result == nullptr || env->ExceptionCheck()) {
    delete_local(env, result);
    throw_core_error(env, CoreError::Internal());
    return nullptr;
  }
  return result;
}

jbyteArray make_bytes_result(JNIEnv* env, std::span<const std::uint8_t> bytes) noexcept {
  jbyteArray array = nullptr;
  if (bytes.size() <= static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
    array = env->NewByteArray(static_cast<jsize>(bytes.size()));
  }
  if (array == nullptr || env->ExceptionCheck()) {
    delete_local(env, array);
    throw_core_error(env, CoreError::Internal());
    return nullptr;
  }
  if (!bytes.empty()) {
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    if (env->ExceptionCheck()) {
      delete_local(env, array);
      throw_core_error(env, CoreError::Internal());
      return nullptr;
    }
  }
  return array;
}

void throw_core_error(JNIEnv* env, const CoreError& error) noexcept {
  if (env->ExceptionCheck()) env->ExceptionClear();
  try {
    SecretText message = utf8_to_modified_utf8(error_message(error));
    message.push_back('\0');
    throw_illegal_state(env, message.data());
  } catch (...) {
    throw_illegal_state(env, kInternalMessage);
  }
}

}  // namespace tindlebox::jni
