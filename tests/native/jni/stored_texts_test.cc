// Names and chain profiles from Java strings, through the exports and the fake runtime: a
// surrogate without its partner (the one thing a Java string holds that UTF-8 cannot) costs
// one U+FFFD and nothing around it, the add succeeds, and the file it returns opens again with
// the device key and lists the entry as stored.
#include <gtest/gtest.h>
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include <string>
#include <vector>

#include "cheap_process_vault.h"
#include "fake_jni.h"
#include "native/jni/process_slot.h"
#include "native/methods.h"
#include "native/slot.h"
#include "recovery/recovery_key.h"
#include "support/test_data.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeJvm;

constexpr const char* kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";
const std::string kFffd = "\xEF\xBF\xBD";

struct TextCase {
  const char* what;
  std::u16string java;
  std::string stored;
};

std::vector<TextCase> text_cases() {
  return {
      {"high surrogate alone", {u'M', 0xD800, u'x'}, "M" + kFffd + "x"},
      {"low surrogate alone", {u'M', 0xDFFF, u'x'}, "M" + kFffd + "x"},
      {"emoji cut at the end",
       {u'W', u'a', u'l', u'l', u'e', u't', u' ', 0xD83D},
       "Wallet " + kFffd},
      {"cut emoji beside a whole one and a NUL",
       {u'a', 0xD83D, 0xD83D, 0xDE00, 0, u'b'},
       "a" + kFffd + "\xF0\x9F\x98\x80" + std::string("\0b", 2)},
      {"two halves in the wrong order", {0xDE00, 0xD83D}, kFffd + kFffd},
      {"thirty lone surrogates", std::u16string(30, 0xDC00),
       [] {
         std::string out;
         for (int i = 0; i < 30; ++i) out += kFffd;
         return out;
       }()},
  };
}

class StoredTextsTest : public ::testing::Test {
 protected:
  VaultSlot& slot = jni::process_slot();

  void SetUp() override { dek_ = testing::open_cheap_vault_in_process_slot("gespeicherte Texte"); }
  void TearDown() override {
    methods::lock(slot);
    EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
    EXPECT_EQ(jvm.live_class_refs(), 0);
    EXPECT_EQ(jvm.unreleased_utf_chars(), 0);
  }

  Bytes java_add(const std::u16string& name, const std::u16string& chain) {
    jvm.env()->ExceptionClear();
    const jbyteArray file = Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
        jvm.env(), nullptr, jvm.string(name), jvm.string(chain),
        jvm.byte_array(testing::bytes_of(kPhrase)));
    EXPECT_FALSE(jvm.exception_pending()) << std::string(jvm.pending_class());
    return file == nullptr ? Bytes() : jvm.array_value(file);
  }

  // The last entry of `file`, opened again through the exports as the app does it.
  Entry last_entry_of(const Bytes& file) {
    jvm.env()->ExceptionClear();
    const jstring summary = Java_xyz_veridune_tindlebox_core_NativeCore_nativeOpenWithDek(
        jvm.env(), nullptr, jvm.byte_array(Bytes(dek_.span().begin(), dek_.span().end())),
        jvm.byte_array(file));
    EXPECT_NE(summary, nullptr);
    EXPECT_FALSE(jvm.exception_pending());
    SlotGuard guard(slot);
    const Result<OpenVault*> open_vault = guard.require_open_vault();
    if (!open_vault.ok() || open_vault.value()->records.entries.empty()) return {};
    return open_vault.value()->records.entries.back();
  }

  FakeJvm jvm;
  Key32 dek_;
};

TEST_F(StoredTextsTest, ALoneSurrogateReplacesOnlyItselfAndTheFileOpensAgain) {
  for (const TextCase& c : text_cases()) {
    SCOPED_TRACE(c.what);
    const Entry as_name = last_entry_of(java_add(c.java, u"bitcoin"));
    EXPECT_EQ(as_name.name, c.stored);
    EXPECT_EQ(as_name.chain_id, "bitcoin");
    if (c.stored.size() > 80) continue;  // the chain profile is counted in bytes
    const Entry as_chain = last_entry_of(java_add(u"Name", c.java));
    EXPECT_EQ(as_chain.name, "Name");
    EXPECT_EQ(as_chain.chain_id, c.stored);
  }
}

}  // namespace
}  // namespace tindlebox
