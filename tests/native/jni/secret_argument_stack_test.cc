// The frame's reading of secret arguments and making of secret results, through the exports and
// the fake runtime, on threads over stacks the test owns (the wipe checks' stack scan): after
// each call no stack may hold the password, the recovery key, the KEK, the DEK or a word.
#include <gtest/gtest.h>
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include <string>
#include <vector>

#include "fake_jni.h"
#include "native/jni/process_slot.h"
#include "native/methods.h"
#include "native/slot.h"
#include "support/seams.h"
#include "wipe_check/owned_stacks.h"
#include "wipe_check/repeatable_random.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

using testing::FakeJvm;

// Widens each char to one UTF-16 unit, which is right only for ASCII.
std::u16string ascii_units(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> bytes(std::span<const std::uint8_t> from) {
  return {from.begin(), from.end()};
}

// Runs the exports in turn against one slot and scans the stacks after each. The fixed order
// matters, because later calls use the vault and the entry that earlier ones left behind.
TEST(JniStackWipeTest, SecretArgumentsAndResults) {
  const Secrets& s = secrets();
  VaultSlot& slot = jni::process_slot();  // the one the exports act on
  // The slot belongs to the whole process, so it is emptied before the first call and again at the
  // end.
  methods::lock(slot);
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  // The arguments are built out here, so the temporary copies of the secrets are not made inside a
  // scanned call.
  const jbyteArray password = jvm.byte_array(bytes(s.password));
  const jstring recovery_key = jvm.string(ascii_units(s.recovery_key.view()));
  const jbyteArray file = jvm.byte_array(s.file);
  const jbyteArray dek = jvm.byte_array(bytes(s.dek.span()));
  const jbyteArray phrase = jvm.byte_array(bytes(bytes_of(s.english_phrase)));
  // Filled by the loop below once the open vault has an entry. The lambdas capture it by reference
  // and so see the id when they run, not the empty string of now.
  std::string entry_id;
  // Shared by the watch and the generator in the last case, so that the key made there is one the
  // scan already looks for.
  constexpr std::uint8_t kKeySeed = 9;
  watch_generated_recovery_key(kKeySeed);

  struct Case {
    const char* name;
    std::function<bool()> call;  // true when it returned a result
  };
  const Case cases[] = {
      {"nativeUnlockVault",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeUnlockVault(
                    env, nullptr, password, recovery_key, file) != nullptr;
       }},
      {"nativeOpenWithDek",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(env, nullptr, dek,
                                                                              file) != nullptr;
       }},
      {"nativeAddEntry",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
                    env, nullptr, jvm.string(u"Wallet"), jvm.string(u"bitcoin"), phrase) != nullptr;
       }},
      {"nativeRevealWord",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeRevealWord(
                    env, nullptr, jvm.string(ascii_units(entry_id)), 23) != nullptr;
       }},
      {"nativeExportDek",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeExportDek(env, nullptr) !=
                nullptr;
       }},
      {"nativeDeleteEntry",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeDeleteEntry(
                    env, nullptr, jvm.string(ascii_units(entry_id))) != nullptr;
       }},
      {"nativeValidateMnemonic",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeValidateMnemonic(
                    env, nullptr, phrase) != nullptr;
       }},
      {"nativeQrMatrix",
       [&] {
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeQrMatrix(env, nullptr,
                                                                           recovery_key) != nullptr;
       }},
      {"nativeGenerateRecoveryKey",
       [&] {
         // Created inside the call, so its sequence starts from the beginning. The scope puts it
         // in place for this export only.
         RepeatableRandom again(kKeySeed);
         testing::ScopedRandom scope(again);
         return Java_xyz_veridune_tindlebox_core_NativeCore_nativeGenerateRecoveryKey(
                    env, nullptr) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool returned = false;
    const StackReport report = scan_stacks_of([&] { returned = c.call(); });
    // A call that gave up early might never have touched a secret, and clean stacks would then
    // prove nothing. The message names the Java exception.
    ASSERT_TRUE(returned) << jvm.pending_class();
    EXPECT_TRUE(nothing_left_on(report));
    // Looked up after the scan, so this work is not part of what is measured. Once set, the id
    // stays, also after the entry is deleted.
    if (entry_id.empty()) {
      // The guard ends with this block, before the next export uses the slot.
      SlotGuard guard(slot);
      // unlocked() is asked first, so value() is not reached for a locked slot.
      if (guard.unlocked() && !guard.require_open_vault().value()->records.entries.empty()) {
        entry_id = guard.require_open_vault().value()->records.entries.back().id;
      }
    }
  }
  EXPECT_FALSE(entry_id.empty());
  // There is no fixture to check this on teardown, so the test does it itself.
  EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
  methods::lock(slot);
}

}  // namespace
}  // namespace tindlebox::wipe_check
