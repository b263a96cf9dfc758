// The exports of the shipped library, called as the VM would call them but through the
// fake runtime: arguments are read in parameter order and the first unreadable one decides the
// message, each object result is null exactly when an exception is pending, and the two methods
// without an object result never touch the runtime.
#include <gtest/gtest.h>
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_jni.h"

namespace tindlebox {
namespace {

using testing::FakeJvm;

constexpr char16_t kBytesMessage[] =
    u"Eingabe ist ungültig: Byte-Eingabe konnte nicht gelesen werden";
constexpr char16_t kTextMessage[] =
    u"Eingabe ist ungültig: Text-Eingabe konnte nicht gelesen werden";
constexpr char16_t kLockedMessage[] = u"Vault ist gesperrt";

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
    EXPECT_EQ(jvm.live_class_refs(), 0);
    EXPECT_EQ(jvm.unreleased_utf_chars(), 0);
  }

  // Runs one call on a fresh exception state and returns the thrown message; the call's result
  // must be null exactly when something was thrown.
  std::u16string thrown_by(const std::function<jobject(JNIEnv*)>& call) {
    jvm.env()->ExceptionClear();
    const jobject result = call(jvm.env());
    EXPECT_EQ(result == nullptr, jvm.exception_pending());
    if (!jvm.exception_pending()) return u"<nothing thrown>";
    EXPECT_EQ(jvm.pending_class(), "java/lang/IllegalStateException");
    return jvm.pending_message();
  }

  FakeJvm jvm;
};

TEST_F(ExportsTest, EveryNullArgumentIsReportedByItsKind) {
  struct Case {
    const char* method;
    std::function<jobject(JNIEnv*)> call;
    const char16_t* message;
  };
  const std::vector<Case> cases = {
      {"AddEntry",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(e, nullptr, nullptr,
                                                                           nullptr, nullptr);
       },
       kTextMessage},
      {"CreateVault",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeCreateVault(e, nullptr, nullptr,
                                                                              nullptr);
       },
       kBytesMessage},
      {"DeleteEntry",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeDeleteEntry(e, nullptr, nullptr);
       },
       kTextMessage},
      {"OpenWithDek",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(e, nullptr, nullptr,
                                                                              nullptr);
       },
       kBytesMessage},
      {"QrMatrix",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeQrMatrix(e, nullptr, nullptr);
       },
       kTextMessage},
      {"RevealWord",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(e, nullptr, nullptr,
                                                                             -1);
       },
       kTextMessage},
      {"SecurityInfo",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeSecurityInfo(e, nullptr, nullptr);
       },
       kBytesMessage},
      {"UnlockVault",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(e, nullptr, nullptr,
                                                                              nullptr, nullptr);
       },
       kBytesMessage},
      {"ValidateMnemonic",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeValidateMnemonic(e, nullptr,
                                                                                   nullptr);
       },
       kBytesMessage},
      {"VaultId",
       [](JNIEnv* e) {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeVaultId(e, nullptr, nullptr);
       },
       kBytesMessage},
  };
  for (const Case& c : cases) EXPECT_EQ(thrown_by(c.call), c.message) << c.method;
}

TEST_F(ExportsTest, ArgumentsAreReadInOrderUpToTheFirstUnreadable) {
  const jbyteArray password = jvm.byte_array(std::vector<std::uint8_t>(16, 'p'));
  const jbyteArray file = jvm.byte_array(std::vector<std::uint8_t>(300, 0));
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(
                  e, nullptr, password, nullptr, file);
            }),
            kTextMessage);
  EXPECT_EQ(jvm.count_calls("GetArrayLength"), 1) << "the file after the bad text is not read";

  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
                  e, nullptr, jvm.string(u"Name"), nullptr, nullptr);
            }),
            kTextMessage);
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
                  e, nullptr, jvm.string(u"Name"), jvm.string(u"bitcoin"), nullptr);
            }),
            kBytesMessage);
  // All three readable: the slot decides.
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
                  e, nullptr, jvm.string(u""), jvm.string(u""), jvm.byte_array({}));
            }),
            kLockedMessage);
  // A short device key loses to an unreadable file, which is read first.
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(
                  e, nullptr, jvm.byte_array({1, 2, 3}), nullptr);
            }),
            kBytesMessage);
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(
                  e, nullptr, jvm.byte_array({1, 2, 3}), file);
            }),
            u"Eingabe ist ungültig: Geräteschlüssel hat falsche Länge");
}

TEST_F(ExportsTest, LockedLibrary) {
  const std::function<jobject(JNIEnv*)> calls[] = {
      [](JNIEnv* e) {
        return Java_xyz_veridune_tindlebox_core_NativeCore_nativeSummary(e, nullptr);
      },
      [](JNIEnv* e) {
        return Java_xyz_veridune_tindlebox_core_NativeCore_nativeExportDek(e, nullptr);
      },
      [&](JNIEnv* e) {
        return Java_xyz_veridune_tindlebox_core_NativeCore_nativeDeleteEntry(e, nullptr,
                                                                             jvm.string(u"id"));
      },
      [&](JNIEnv* e) {
        return Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(e, nullptr,
                                                                            jvm.string(u"id"), 0);
      },
  };
  for (const auto& call : calls) EXPECT_EQ(thrown_by(call), kLockedMessage);
  EXPECT_EQ(thrown_by([&](JNIEnv* e) {
              return Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(
                  e, nullptr, jvm.string(u"id"), -1);
            }),
            u"Eingabe ist ungültig: Wortposition ist ungültig");
}

TEST_F(ExportsTest, StatusMethodsNeverTouchTheRuntime) {
  // A null environment would crash on any runtime call.
  EXPECT_EQ(Java_xyz_veridune_tindlebox_core_NativeCore_nativeIsUnlocked(nullptr, nullptr),
            JNI_FALSE);
  Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  EXPECT_EQ(Java_xyz_veridune_tindlebox_core_NativeCore_nativeIsUnlocked(nullptr, nullptr),
            JNI_FALSE);
}

TEST_F(ExportsTest, TextResults) {
  jstring version =
      Java_xyz_veridune_tindlebox_core_NativeCore_nativeCoreVersion(jvm.env(), nullptr);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(jvm.string_value(version), u"0.2.0");

  jstring key =
      Java_xyz_veridune_tindlebox_core_NativeCore_nativeGenerateRecoveryKey(jvm.env(), nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(jvm.string_value(key).size(), 77u);
  EXPECT_EQ(jvm.string_value(key).substr(0, 5), u"TBRK-");
  EXPECT_FALSE(jvm.exception_pending());
}

TEST_F(ExportsTest, UnpairedSurrogateReachesTheOperationAsOneReplacementCharacter) {
  const auto matrix_of = [&](std::u16string text) {
    jstring matrix = Java_xyz_veridune_tindlebox_core_NativeCore_nativeQrMatrix(jvm.env(), nullptr,
                                                                                jvm.string(text));
    EXPECT_NE(matrix, nullptr);
    return matrix == nullptr ? std::u16string() : jvm.string_value(matrix);
  };
  const std::u16string lone = {u'a', char16_t{0xD800}, u'b'};
  EXPECT_EQ(matrix_of(lone), matrix_of(u"a\uFFFDb"));
  // The rest of the string is kept: a whole emoji and a NUL beside the lone half.
  const std::u16string beside = {char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}, 0, u'b'};
  EXPECT_EQ(matrix_of(beside), matrix_of(std::u16string(u"\uFFFD\U0001F600") + u'\0' + u"b"));
  EXPECT_NE(matrix_of(u"a\U0001F600b"), matrix_of(u"a\uFFFD\uFFFDb"));
}

}  // namespace
}  // namespace tindlebox
