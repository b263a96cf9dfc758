// The fake runtime's functions. Each checks its handles and the pending-exception rule, records
// itself, and then behaves as the VM does or as the switched-on fault says.
#include "fake_jni.h"

#include <algorithm>
#include <cstring>

#include "support/java_strings.h"

namespace tindlebox::testing {

struct FakeObject {
  enum class Kind { kString, kByteArray, kClass, kPlain, kThrowable };
  Kind kind = Kind::kPlain;
  std::string class_name;  // of the object; for a class object, the class it stands for
  std::u16string units;    // strings and throwable messages
  std::vector<std::uint8_t> bytes;
  bool deleted = false;
};

std::string runtime_modified_utf8(std::u16string_view units) { return java_modified_utf8(units); }

bool runtime_decode_modified_utf8(std::string_view bytes, std::u16string& units) {
  units.clear();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto cont = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = at(i);
    if (b >= 0x01 && b <= 0x7F) {
      units.push_back(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
      const char16_t u = static_cast<char16_t>((b & 0x1F) << 6 | (at(i + 1) & 0x3F));
      if (u != 0 && u < 0x80) return false;  // overlong, except C0 80 for U+0000
      units.push_back(u);
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      const char16_t u =
          static_cast<char16_t>((b & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F));
      if (u < 0x800) return false;
      units.push_back(u);
      i += 3;
    } else {
      return false;  // zero bytes, 4-byte forms, stray or missing continuation bytes
    }
  }
  return true;
}

// The function table's entries, one per JNI function the frame may call.
struct Callbacks {
  static FakeJvm& jvm(JNIEnv* env) { return *reinterpret_cast<FakeJvm::Env*>(env)->jvm; }

  static jclass FindClass(JNIEnv* env, const char* name) {
    FakeJvm& j = jvm(env);
    j.enter("FindClass");
    if (j.faults.find_class_fails_for == name) {
      j.raise("java/lang/NoClassDefFoundError", u"");
      return nullptr;
    }
    return reinterpret_cast<jclass>(j.make_class(name));
  }

  static jclass GetObjectClass(JNIEnv* env, jobject obj) {
    FakeJvm& j = jvm(env);
    j.enter("GetObjectClass");
    FakeObject* o = j.object(obj, "GetObjectClass");
    if (o == nullptr) return nullptr;
    if (j.faults.get_object_class_fails) {
      j.raise("java/lang/OutOfMemoryError", u"");
      return nullptr;
    }
    return reinterpret_cast<jclass>(j.make_class(o->class_name));
  }

  static jboolean IsAssignableFrom(JNIEnv* env, jclass sub, jclass sup) {
    FakeJvm& j = jvm(env);
    j.enter("IsAssignableFrom");
    FakeObject* a = j.object(sub, "IsAssignableFrom");
    FakeObject* b = j.object(sup, "IsAssignableFrom");
    if (a == nullptr || b == nullptr) return JNI_FALSE;
    if (j.faults.is_assignable_throws) {
      j.raise("java/lang/OutOfMemoryError", u"");
      return JNI_TRUE;  // the answer is worthless with an exception pending
    }
    return a->class_name == b->class_name || b->class_name == "java/lang/Object" ? JNI_TRUE
                                                                                 : JNI_FALSE;
  }

  static const char* GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy) {
    FakeJvm& j = jvm(env);
    j.enter("GetStringUTFChars");
    FakeObject* o = j.object(str, "GetStringUTFChars");
    if (o == nullptr) return nullptr;
    if (o->kind != FakeObject::Kind::kString)
      j.violations.push_back("GetStringUTFChars: no string");
    if (j.faults.get_string_utf_chars_fails) {
      j.raise("java/lang/OutOfMemoryError", u"");
      return nullptr;
    }
    const std::string encoded = runtime_modified_utf8(o->units);
    auto buffer = std::make_unique<char[]>(encoded.size() + 1);
    std::memcpy(buffer.get(), encoded.c_str(), encoded.size() + 1);
    if (is_copy != nullptr) *is_copy = j.faults.utf_chars_not_a_copy ? JNI_FALSE : JNI_TRUE;
    j.utf_chars_.push_back(std::move(buffer));
    return j.utf_chars_.back().get();
  }

  static void ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* chars) {
    FakeJvm& j = jvm(env);
    j.enter("ReleaseStringUTFChars", true);
    FakeObject* o = j.object(str, "ReleaseStringUTFChars");
    auto it = std::find_if(j.utf_chars_.begin(), j.utf_chars_.end(),
                           [&](const auto& buffer) { return buffer.get() == chars; });
    if (it == j.utf_chars_.end()) {
      j.violations.push_back("ReleaseStringUTFChars: not handed out");
      return;
    }
    // The length the runtime handed out: the frame may have zeroed the bytes since.
    const std::size_t length = o == nullptr ? 0 : runtime_modified_utf8(o->units).size();
    j.released_utf_chars.emplace_back(it->get(), length);
    j.utf_chars_.erase(it);
  }

  static jsize GetArrayLength(JNIEnv* env, jarray array) {
    FakeJvm& j = jvm(env);
    j.enter("GetArrayLength");
    FakeObject* o = j.object(array, "GetArrayLength");
    if (o == nullptr) return 0;
    if (j.faults.get_array_length_throws) {
      j.raise("java/lang/IllegalArgumentException", u"not an array");
      return 0;
    }
    return static_cast<jsize>(o->bytes.size());
  }

  static void GetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize len,
                                 jbyte* buf) {
    FakeJvm& j = jvm(env);
    j.enter("GetByteArrayRegion");
    FakeObject* o = j.object(array, "GetByteArrayRegion");
    if (o == nullptr) return;
    if (start < 0 || len < 0 || static_cast<std::size_t>(start) + len > o->bytes.size()) {
      j.violations.push_back("GetByteArrayRegion: out of bounds");
      return;
    }
    std::memcpy(buf, o->bytes.data() + start, static_cast<std::size_t>(len));
  }

  // Raises OutOfMemoryError where `mode` says so; false when the make is then to hand back null.
  static bool make_goes_on(FakeJvm& j, MakeMode mode) {
    switch (mode) {
      case MakeMode::kWorks:
        return true;
      case MakeMode::kNullWithException:
        j.raise("java/lang/OutOfMemoryError", u"");
        return false;
      case MakeMode::kNullWithoutException:
        return false;
      case MakeMode::kObjectWithException:
        j.raise("java/lang/OutOfMemoryError", u"");
        return true;
    }
    return true;
  }

  static jstring NewStringUTF(JNIEnv* env, const char* utf) {
    FakeJvm& j = jvm(env);
    j.enter("NewStringUTF");
    std::u16string units;
    if (!runtime_decode_modified_utf8(utf, units)) {
      j.violations.push_back("NewStringUTF: not modified UTF-8");
    }
    if (!make_goes_on(j, j.faults.new_string_utf)) return nullptr;
    FakeObject o;
    o.kind = FakeObject::Kind::kString;
    o.class_name = "java/lang/String";
    o.units = std::move(units);
    return reinterpret_cast<jstring>(j.make(std::move(o)));
  }

  static jbyteArray NewByteArray(JNIEnv* env, jsize len) {
    FakeJvm& j = jvm(env);
    j.enter("NewByteArray");
    if (j.on_new_byte_array) j.on_new_byte_array();
    if (!make_goes_on(j, j.faults.new_byte_array)) return nullptr;
    FakeObject o;
    o.kind = FakeObject::Kind::kByteArray;
    o.class_name = "[B";
    o.bytes.assign(static_cast<std::size_t>(len), 0);
    return reinterpret_cast<jbyteArray>(j.make(std::move(o)));
  }

  static void SetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize len,
                                 const jbyte* buf) {
    FakeJvm& j = jvm(env);
    j.enter("SetByteArrayRegion");
    FakeObject* o = j.object(array, "SetByteArrayRegion");
    if (o == nullptr) return;
    if (start < 0 || len < 0 || static_cast<std::size_t>(start) + len > o->bytes.size()) {
      j.violations.push_back("SetByteArrayRegion: out of bounds");
      return;
    }
    if (j.faults.set_byte_array_region_throws) {
      j.raise("java/lang/ArrayIndexOutOfBoundsException", u"");
      return;
    }
    std::memcpy(o->bytes.data() + start, buf, static_cast<std::size_t>(len));
  }

  static jint ThrowNew(JNIEnv* env, jclass clazz, const char* msg) {
    FakeJvm& j = jvm(env);
    j.enter("ThrowNew");
    FakeObject* c = j.object(clazz, "ThrowNew");
    if (c == nullptr) return -1;
    std::u16string units;
    if (!runtime_decode_modified_utf8(msg, units)) {
      j.violations.push_back("ThrowNew: message not modified UTF-8");
    }
    if (j.faults.throw_new_fails) return -1;
    j.raise(c->class_name, std::move(units));
    return 0;
  }

  static jboolean ExceptionCheck(JNIEnv* env) {
    FakeJvm& j = jvm(env);
    j.enter("ExceptionCheck", true);
    return j.pending_ != nullptr ? JNI_TRUE : JNI_FALSE;
  }

  static void ExceptionClear(JNIEnv* env) {
    FakeJvm& j = jvm(env);
    j.enter("ExceptionClear", true);
    j.pending_ = nullptr;
  }

  static void DeleteLocalRef(JNIEnv* env, jobject obj) {
    FakeJvm& j = jvm(env);
    j.enter("DeleteLocalRef", true);
    FakeObject* o = j.object(obj, "DeleteLocalRef");
    if (o == nullptr) return;
    o->deleted = true;
    if (o->kind == FakeObject::Kind::kClass) --j.live_class_refs_;
  }
};

FakeJvm::FakeJvm() {
  table_.FindClass = &Callbacks::FindClass;
  table_.GetObjectClass = &Callbacks::GetObjectClass;
  table_.IsAssignableFrom = &Callbacks::IsAssignableFrom;
  table_.GetStringUTFChars = &Callbacks::GetStringUTFChars;
  table_.ReleaseStringUTFChars = &Callbacks::ReleaseStringUTFChars;
  table_.GetArrayLength = &Callbacks::GetArrayLength;
  table_.GetByteArrayRegion = &Callbacks::GetByteArrayRegion;
  table_.NewStringUTF = &Callbacks::NewStringUTF;
  table_.NewByteArray = &Callbacks::NewByteArray;
  table_.SetByteArrayRegion = &Callbacks::SetByteArrayRegion;
  table_.ThrowNew = &Callbacks::ThrowNew;
  table_.ExceptionCheck = &Callbacks::ExceptionCheck;
  table_.ExceptionClear = &Callbacks::ExceptionClear;
  table_.DeleteLocalRef = &Callbacks::DeleteLocalRef;
  env_.env.functions = &table_;
  env_.jvm = this;
}

FakeJvm::~FakeJvm() = default;

FakeObject* FakeJvm::make(FakeObject object) {
  objects_.push_back(std::make_unique<FakeObject>(std::move(object)));
  return objects_.back().get();
}

FakeObject* FakeJvm::make_class(const std::string& name) {
  FakeObject o;
  o.kind = FakeObject::Kind::kClass;
  o.class_name = name;
  ++live_class_refs_;
  return make(std::move(o));
}

FakeObject* FakeJvm::object(jobject handle, const char* call) {
  auto* o = reinterpret_cast<FakeObject*>(handle);
  const bool known = std::any_of(objects_.begin(), objects_.end(),
                                 [&](const auto& owned) { return owned.get() == o; });
  if (!known || o->deleted) {
    violations.push_back(std::string(call) + ": bad reference");
    return nullptr;
  }
  return o;
}

void FakeJvm::enter(const char* call, bool allowed_with_exception) {
  calls.emplace_back(call);
  if (pending_ != nullptr && !allowed_with_exception) {
    violations.push_back(std::string(call) + " with an exception pending");
  }
}

jstring FakeJvm::string(std::u16string_view units) {
  FakeObject o;
  o.kind = FakeObject::Kind::kString;
  o.class_name = "java/lang/String";
  o.units = std::u16string(units);
  return reinterpret_cast<jstring>(make(std::move(o)));
}

jbyteArray FakeJvm::byte_array(std::vector<std::uint8_t> bytes) {
  FakeObject o;
  o.kind = FakeObject::Kind::kByteArray;
  o.class_name = "[B";
  o.bytes = std::move(bytes);
  return reinterpret_cast<jbyteArray>(make(std::move(o)));
}

jobject FakeJvm::object_of_class(std::string class_name) {
  FakeObject o;
  o.class_name = std::move(class_name);
  return reinterpret_cast<jobject>(make(std::move(o)));
}

std::u16string FakeJvm::string_value(jobject string) const {
  return reinterpret_cast<const FakeObject*>(string)->units;
}

std::vector<std::uint8_t> FakeJvm::array_value(jobject array) const {
  return reinterpret_cast<const FakeObject*>(array)->bytes;
}

void FakeJvm::raise(std::string class_name, std::u16string message) {
  FakeObject o;
  o.kind = FakeObject::Kind::kThrowable;
  o.class_name = std::move(class_name);
  o.units = std::move(message);
  pending_ = make(std::move(o));
}

std::string FakeJvm::pending_class() const { return pending_ ? pending_->class_name : ""; }
std::u16string FakeJvm::pending_message() const { return pending_ ? pending_->units : u""; }

int FakeJvm::count_calls(std::string_view name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

}  // namespace tindlebox::testing
