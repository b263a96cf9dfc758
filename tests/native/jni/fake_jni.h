// A stand-in for the Java runtime behind a JNIEnv: the function table is filled with this
// file's own functions, strings are UTF-16 as in the VM, and every failure the frame must
// survive can be switched on. It also enforces the JNI rules the VM's -Xcheck:jni enforces:
// no call but the permitted few with an exception pending, only valid modified UTF-8 into
// NewStringUTF and ThrowNew, every GetStringUTFChars released, every class reference deleted.
#pragma once

#include <jni.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::testing {

// How a result-making call of the runtime behaves.
enum class MakeMode {
  kWorks,
  kNullWithException,     // out of memory, as the VM reports it
  kNullWithoutException,  // a runtime that fails silently
  kObjectWithException,   // an object and a pending exception together
};

struct Faults {
  std::string find_class_fails_for;  // class name whose lookup fails (NoClassDefFoundError)
  bool get_object_class_fails = false;
  bool is_assignable_throws = false;
  bool get_string_utf_chars_fails = false;
  bool get_array_length_throws = false;
  MakeMode new_string_utf = MakeMode::kWorks;
  MakeMode new_byte_array = MakeMode::kWorks;
  // SetByteArrayRegion leaves an ArrayIndexOutOfBoundsException pending and copies nothing.
  bool set_byte_array_region_throws = false;
  bool throw_new_fails = false;  // returns an error code and throws nothing
  // GetStringUTFChars hands out the string's own bytes (isCopy false) instead of a copy.
  bool utf_chars_not_a_copy = false;
};

struct FakeObject;

class FakeJvm {
 public:
  FakeJvm();
  ~FakeJvm();
  FakeJvm(const FakeJvm&) = delete;
  FakeJvm& operator=(const FakeJvm&) = delete;

  JNIEnv* env() { return &env_.env; }

  // Java objects the test passes in.
  jstring string(std::u16string_view units);
  jbyteArray byte_array(std::vector<std::uint8_t> bytes);
  jobject object_of_class(std::string class_name);

  // What came back.
  std::u16string string_value(jobject string) const;
  std::vector<std::uint8_t> array_value(jobject array) const;

  // A pending exception, as if a runtime call had left one.
  void raise(std::string class_name, std::u16string message);
  bool exception_pending() const { return pending_ != nullptr; }
  std::string pending_class() const;
  std::u16string pending_message() const;

  Faults faults;
  // Run at the start of every NewByteArray, before its fault: lets a test act between an
  // operation and the making of its result (the native side holds no lock then).
  std::function<void()> on_new_byte_array;
  // Runtime calls in order, by name.
  std::vector<std::string> calls;
  // Every rule broken, as a readable line; a correct frame leaves this empty.
  std::vector<std::string> violations;
  int count_calls(std::string_view name) const;
  // Class references handed out and not yet deleted; UTF-8 buffers not yet released.
  int live_class_refs() const { return live_class_refs_; }
  int unreleased_utf_chars() const { return static_cast<int>(utf_chars_.size()); }
  // The bytes of every buffer ReleaseStringUTFChars took back, as they were at that moment
  // (without the terminator), in order.
  std::vector<std::string> released_utf_chars;

 private:
  friend struct Callbacks;
  struct Env {
    JNIEnv_ env;  // first member: the callbacks find the FakeJvm from the JNIEnv pointer
    FakeJvm* jvm;
  };

  FakeObject* make(FakeObject object);
  FakeObject* object(jobject handle, const char* call);
  FakeObject* make_class(const std::string& name);
  void enter(const char* call, bool allowed_with_exception = false);

  JNINativeInterface_ table_{};
  Env env_{};
  std::deque<std::unique_ptr<FakeObject>> objects_;
  FakeObject* pending_ = nullptr;
  int live_class_refs_ = 0;
  std::vector<std::unique_ptr<char[]>> utf_chars_;
};

// The runtime's encoding, modelled on its own terms: each UTF-16 unit separately, U+0000 as
// C0 80. Kept apart from the library's converter so the two can disagree.
std::string runtime_modified_utf8(std::u16string_view units);
// The strict inverse; false for anything the runtime would not accept.
bool runtime_decode_modified_utf8(std::string_view bytes, std::u16string& units);

}  // namespace tindlebox::testing
