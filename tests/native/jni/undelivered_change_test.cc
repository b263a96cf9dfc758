// An add or delete whose file cannot be handed to Java is taken back: the call throws
// "Interner Fehler", and the unlocked vault and the next file it seals are as before the call.
// A change made in between decides: if its file reached the caller, that file holds the first
// change too, which stays; if not, both go. A vault installed or locked in between is left
// alone. The exports run here with this binary's own process slot, which the test looks into.
#include <gtest/gtest.h>
#include <jni.h>
#include <xyz_veridune_tindlebox_core_NativeCore.h>

#include <optional>
#include <string>
#include <vector>

#include "cheap_process_vault.h"
#include "fake_jni.h"
#include "native/documents.h"
#include "native/jni/process_slot.h"
#include "native/methods.h"
#include "native/slot.h"
#include "native/summary.h"
#include "recovery/recovery_key.h"
#include "support/seams.h"
#include "support/test_data.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeJvm;
using testing::MakeMode;

constexpr const char* kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr char16_t kInternalMessage[] = u"Interner Fehler";

// The ways making a byte[] result can fail.
struct ResultFault {
  const char* name;
  MakeMode new_byte_array;
  bool region_throws;
};
constexpr ResultFault kResultFaults[] = {
    {"NewByteArray out of memory", MakeMode::kNullWithException, false},
    {"NewByteArray null, nothing thrown", MakeMode::kNullWithoutException, false},
    {"NewByteArray array and exception", MakeMode::kObjectWithException, false},
    {"SetByteArrayRegion throws", MakeMode::kWorks, true},
};

class UndeliveredChangeTest : public ::testing::Test {
 protected:
  // The slot the exports act on; emptied before each test.
  VaultSlot& slot = jni::process_slot();

  void SetUp() override {
    dek_ = testing::open_cheap_vault_in_process_slot("nicht zugestellt");
    first_id_ = add(u"Erster");
  }
  void TearDown() override {
    methods::lock(slot);
    EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
    EXPECT_EQ(jvm.live_class_refs(), 0);
  }

  // Adds through Java with the runtime working; the new entry's id.
  std::string add(const std::u16string& name) {
    const jbyteArray file = java_add(name);
    EXPECT_NE(file, nullptr);
    if (file != nullptr) last_file_ = jvm.array_value(file);
    SlotGuard guard(slot);
    return guard.require_open_vault().value()->records.entries.back().id;
  }
  jbyteArray java_add(const std::u16string& name) {
    jvm.env()->ExceptionClear();
    clock_.set(clock_now_ += 10);  // an undone change must also undo its time stamp
    return Java_xyz_veridune_tindlebox_core_NativeCore_nativeAddEntry(
        jvm.env(), nullptr, jvm.string(name), jvm.string(u"bitcoin"),
        jvm.byte_array(testing::bytes_of(kPhrase)));
  }
  jbyteArray java_delete(const std::string& id) {
    jvm.env()->ExceptionClear();
    clock_.set(clock_now_ += 10);
    return Java_xyz_veridune_tindlebox_core_NativeCore_nativeDeleteEntry(
        jvm.env(), nullptr, jvm.string(std::u16string(id.begin(), id.end())));
  }

  void expect_internal_thrown() {
    ASSERT_TRUE(jvm.exception_pending());
    EXPECT_EQ(jvm.pending_class(), "java/lang/IllegalStateException");
    EXPECT_EQ(jvm.pending_message(), kInternalMessage);
  }

  std::string current_summary() {
    Result<std::string> summary = result_text(methods::summary(slot));
    EXPECT_TRUE(summary.ok());
    return summary.ok() ? summary.value() : std::string();
  }
  std::string summary_of(const Bytes& file) {
    Result<OpenVault> opened = open_with_dek(dek_.span(), file);
    EXPECT_TRUE(opened.ok());
    if (!opened.ok()) return {};
    Result<std::string> summary = result_text(summarize(opened.value()));
    return summary.ok() ? summary.value() : std::string();
  }
  // Names of the entries in `file`, in order.
  std::vector<std::string> names_in(const Bytes& file) {
    Result<OpenVault> opened = open_with_dek(dek_.span(), file);
    EXPECT_TRUE(opened.ok());
    std::vector<std::string> names;
    if (opened.ok()) {
      for (const Entry& entry : opened.value().records.entries) names.push_back(entry.name);
    }
    return names;
  }

  FakeJvm jvm;
  testing::FixedClock clock_{1700000000};
  testing::ScopedClock clock_scope_{clock_};
  std::int64_t clock_now_ = 1700000000;
  Key32 dek_;
  Bytes last_file_;
  std::string first_id_;
};

TEST_F(UndeliveredChangeTest, AnAddWhoseFileCannotBeMadeIsTakenBack) {
  for (const ResultFault& fault : kResultFaults) {
    SCOPED_TRACE(fault.name);
    const std::string before = current_summary();
    ASSERT_EQ(before, summary_of(last_file_));
    jvm.faults.new_byte_array = fault.new_byte_array;
    jvm.faults.set_byte_array_region_throws = fault.region_throws;
    EXPECT_EQ(java_add(u"Verloren"), nullptr);
    expect_internal_thrown();
    jvm.faults = {};
    EXPECT_EQ(current_summary(), before);

    // The next file holds the next change on top of the state before the failed one.
    add(u"Danach");
    EXPECT_EQ(names_in(last_file_).back(), "Danach");
    EXPECT_EQ(current_summary(), summary_of(last_file_));
  }
  EXPECT_EQ(names_in(last_file_),
            (std::vector<std::string>{"Erster", "Danach", "Danach", "Danach", "Danach"}));
}

TEST_F(UndeliveredChangeTest, ADeleteWhoseFileCannotBeMadeIsTakenBack) {
  add(u"Zweiter");
  add(u"Dritter");
  for (const ResultFault& fault : kResultFaults) {
    SCOPED_TRACE(fault.name);
    const std::string before = current_summary();
    jvm.faults.new_byte_array = fault.new_byte_array;
    jvm.faults.set_byte_array_region_throws = fault.region_throws;
    EXPECT_EQ(java_delete(first_id_), nullptr);
    expect_internal_thrown();
    jvm.faults = {};
    EXPECT_EQ(current_summary(), before);
  }
  // Still there, in its place: the next file is the state before plus the next change.
  add(u"Danach");
  EXPECT_EQ(names_in(last_file_),
            (std::vector<std::string>{"Erster", "Zweiter", "Dritter", "Danach"}));
  const jbyteArray deleted = java_delete(first_id_);
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(names_in(jvm.array_value(deleted)),
            (std::vector<std::string>{"Zweiter", "Dritter", "Danach"}));
}

TEST_F(UndeliveredChangeTest, AChangeAnotherFileAlreadyHoldsStays) {
  // A second add lands between the first one's seal and the making of its array: the second
  // file holds both, and the app may store it, so the first change must stay.
  std::optional<Result<methods::ChangedFile>> between;
  jvm.on_new_byte_array = [&] {
    if (between) return;
    between.emplace(methods::add_entry(slot, "Zwischen", "bitcoin", testing::bytes_of(kPhrase)));
  };
  jvm.faults.new_byte_array = MakeMode::kNullWithException;
  EXPECT_EQ(java_add(u"Verloren"), nullptr);
  expect_internal_thrown();
  jvm.faults = {};
  jvm.on_new_byte_array = nullptr;
  ASSERT_TRUE(between && between->ok());
  const Bytes between_file = between->value().file();
  EXPECT_EQ(names_in(between_file), (std::vector<std::string>{"Erster", "Verloren", "Zwischen"}));
  EXPECT_EQ(current_summary(), summary_of(between_file));
}

TEST_F(UndeliveredChangeTest, TwoChangesWithoutFilesAreBothTakenBack) {
  // A second add runs between the first one's seal and its array, and its own array fails too:
  // no file holds either change, so both go.
  const std::string before = current_summary();
  bool nested = false;
  jvm.on_new_byte_array = [&] {
    if (nested) return;
    nested = true;
    EXPECT_EQ(java_add(u"Auch verloren"), nullptr);
    jvm.env()->ExceptionClear();  // the outer call's own failure is still to come
  };
  jvm.faults.new_byte_array = MakeMode::kNullWithException;
  EXPECT_EQ(java_add(u"Verloren"), nullptr);
  expect_internal_thrown();
  jvm.faults = {};
  jvm.on_new_byte_array = nullptr;
  ASSERT_TRUE(nested);
  EXPECT_EQ(current_summary(), before);
  add(u"Danach");
  EXPECT_EQ(names_in(last_file_), (std::vector<std::string>{"Erster", "Danach"}));
}

TEST_F(UndeliveredChangeTest, AChangeWaitsForTheChangesOnTopOfIt) {
  const std::string before = current_summary();
  const auto fail_with_a_change_on_top = [&](const char* name) {
    std::optional<Result<methods::ChangedFile>> on_top;
    jvm.on_new_byte_array = [&] {
      if (!on_top)
        on_top.emplace(methods::add_entry(slot, name, "bitcoin", testing::bytes_of(kPhrase)));
    };
    jvm.faults.new_byte_array = MakeMode::kNullWithException;
    EXPECT_EQ(java_add(u"Verloren"), nullptr);
    expect_internal_thrown();
    jvm.faults = {};
    jvm.on_new_byte_array = nullptr;
    EXPECT_TRUE(on_top && on_top->ok());
    return std::move(on_top)->value();
  };

  // The change on top fails to reach the caller after the first one gave up: both go.
  methods::ChangedFile on_top = fail_with_a_change_on_top("Oben");
  on_top.not_delivered();
  EXPECT_EQ(current_summary(), before);

  // The change on top reaches the caller: its file holds the first one, which stays, also when
  // a third change is taken back later.
  const Bytes delivered = fail_with_a_change_on_top("Oben").file();
  jvm.faults.new_byte_array = MakeMode::kNullWithException;
  EXPECT_EQ(java_add(u"Dritter"), nullptr);
  jvm.faults = {};
  EXPECT_EQ(names_in(delivered), (std::vector<std::string>{"Erster", "Verloren", "Oben"}));
  EXPECT_EQ(current_summary(), summary_of(delivered));
}

TEST_F(UndeliveredChangeTest, AVaultInstalledInBetweenIsLeftAlone) {
  // The last file opened again while an add's array is being made: the vault in the slot is a
  // new one that never held the add, so nothing may be taken out of it.
  const Bytes file_before = last_file_;
  bool reopened = false;
  jvm.on_new_byte_array = [&] {
    if (!reopened) reopened = methods::open_with_dek(slot, dek_.span(), file_before).ok();
  };
  jvm.faults.new_byte_array = MakeMode::kNullWithException;
  EXPECT_EQ(java_add(u"Verloren"), nullptr);
  expect_internal_thrown();
  jvm.faults = {};
  jvm.on_new_byte_array = nullptr;
  ASSERT_TRUE(reopened);
  EXPECT_EQ(current_summary(), summary_of(file_before));

  // Locked in between: nothing to take back, and nothing is unlocked again.
  jvm.on_new_byte_array = [this] { methods::lock(slot); };
  jvm.faults.new_byte_array = MakeMode::kNullWithException;
  EXPECT_EQ(java_add(u"Verloren"), nullptr);
  expect_internal_thrown();
  jvm.faults = {};
  jvm.on_new_byte_array = nullptr;
  EXPECT_FALSE(methods::is_unlocked(slot));
}

}  // namespace
}  // namespace tindlebox
