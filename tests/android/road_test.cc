// The road an app takes, through the Android library's own exports (the fake runtime of
// tests/native/jni stands in for the VM): create a vault at the real cost (Argon2id and its
// helper threads, the random source), add a phrase, reveal a word, lock, unlock with password
// and recovery key, open with the exported key. Run against the AAR's libraries, so that their
// C++ runtime, unwinder and builtins do real work on each ABI.
#include <gtest/gtest.h>
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include <string>
#include <vector>

#include "fake_jni.h"

namespace tindlebox {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The value of "key":"…" after the first occurrence of after in a summary (ids hold no quote).
std::string json_text(const std::u16string& summary, std::u16string_view key) {
  const std::u16string marker = u"\"" + std::u16string(key) + u"\":\"";
  const auto at = summary.find(marker);
  if (at == std::u16string::npos) return {};
  const auto start = at + marker.size();
  return std::string(summary.begin() + static_cast<long>(start),
                     summary.begin() + static_cast<long>(summary.find(u'"', start)));
}

TEST(AndroidLibraryRoad, CreateAddRevealLockUnlockOpen) {
  testing::FakeJvm jvm;
  JNIEnv* env = jvm.env();
  const std::string password = "Weg durch bionic, 2024";
  const std::string phrase =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "about";

  jstring key = Java_xyz_veridune_tindlebox_core_NativeCore_nativeGenerateRecoveryKey(env, nullptr);
  ASSERT_FALSE(jvm.exception_pending()) << std::string(jvm.pending_class());
  const std::u16string key_text = jvm.string_value(key);

  jbyteArray created = Java_xyz_veridune_tindlebox_core_NativeCore_nativeCreateVault(
      env, nullptr, jvm.byte_array(bytes(password)), jvm.string(key_text));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(jvm.array_value(created).size(), 65744u);
  EXPECT_TRUE(Java_xyz_veridune_tindlebox_core_NativeCore_nativeIsUnlocked(nullptr, nullptr));

  jbyteArray added = Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
      env, nullptr, jvm.string(u"Hauptkonto"), jvm.string(u"bitcoin"),
      jvm.byte_array(bytes(phrase)));
  ASSERT_NE(added, nullptr);
  const std::vector<std::uint8_t> file = jvm.array_value(added);
  const std::u16string summary =
      jvm.string_value(Java_xyz_veridune_tindlebox_core_NativeCore_nativeSummary(env, nullptr));
  EXPECT_NE(summary.find(u"\"name\":\"Hauptkonto\""), std::u16string::npos);
  const std::string id = json_text(summary, u"id");
  ASSERT_FALSE(id.empty());
  const std::u16string id16(id.begin(), id.end());

  jbyteArray word = Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(
      env, nullptr, jvm.string(id16), 11);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(jvm.array_value(word), bytes("about"));
  jbyteArray dek = Java_xyz_veridune_tindlebox_core_NativeCore_nativeExportDek(env, nullptr);
  ASSERT_NE(dek, nullptr);
  const std::vector<std::uint8_t> dek_bytes = jvm.array_value(dek);

  Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  EXPECT_FALSE(Java_xyz_veridune_tindlebox_core_NativeCore_nativeIsUnlocked(nullptr, nullptr));
  jstring unlocked = Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(
      env, nullptr, jvm.byte_array(bytes(password)), jvm.string(key_text), jvm.byte_array(file));
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(jvm.string_value(unlocked), summary);

  // A wrong password is refused with the library's own German message, thrown across its edge.
  jstring refused = Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(
      env, nullptr, jvm.byte_array(bytes("ein falsches Passwort")), jvm.string(key_text),
      jvm.byte_array(file));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(jvm.pending_message(), u"Masterpasswort oder Recovery-Key ist falsch");
  env->ExceptionClear();

  Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  jstring opened = Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(
      env, nullptr, jvm.byte_array(dek_bytes), jvm.byte_array(file));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(jvm.string_value(opened), summary);
  Java_xyz_veridune_tindlebox_core_NativeCore_nativeLock(nullptr, nullptr);
  EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
}

}  // namespace
}  // namespace tindlebox
