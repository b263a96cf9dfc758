// The slot's records of recent changes: a change whose file did not reach the caller is undone
// when it is the newest, waits for the changes on top of it, stays when a later file (which
// holds it) was delivered, and stays once it is no longer held. The list never grows past its
// places, however often files fail.
#include "native/held_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tindlebox {
namespace {

class HeldChangesTest : public ::testing::Test {
 protected:
  // Appends an entry named `name` as an add does and holds its record; the change's number.
  std::uint64_t add(const std::string& name) {
    EntryChange change = EntryChange::appended(records_.updated_at);
    Entry entry;
    entry.id = name;
    entry.name = name;
    records_.entries.push_back(entry);
    records_.updated_at = ++clock_;
    return held_.hold(std::move(change));
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Entry& entry : records_.entries) out.push_back(entry.name);
    return out;
  }

  VaultData records_{1, 100, 100, {}};
  std::uint64_t clock_ = 100;
  HeldChanges held_;
};

using Names = std::vector<std::string>;

TEST_F(HeldChangesTest, TheNewestChangeIsUndoneAtOnce) {
  add("a");
  const std::uint64_t b = add("b");
  held_.not_delivered(b, records_);
  EXPECT_EQ(names(), Names{"a"});
  EXPECT_EQ(records_.updated_at, 101u);  // the time stamp goes back with the change
  EXPECT_EQ(held_.size(), 1u);
}

TEST_F(HeldChangesTest, AChangeWaitsForTheChangesOnTopOfIt) {
  const std::uint64_t a = add("a");
  const std::uint64_t b = add("b");
  held_.not_delivered(a, records_);
  EXPECT_EQ(names(), (Names{"a", "b"}));  // b stands on a
  held_.not_delivered(b, records_);
  EXPECT_EQ(names(), Names{});  // neither reached the caller: both go
  EXPECT_EQ(records_.updated_at, 100u);
  EXPECT_EQ(held_.size(), 0u);
}

TEST_F(HeldChangesTest, AChangeUnderADeliveredFileStays) {
  const std::uint64_t a = add("a");
  add("b");  // its file reached the caller, and holds a
  const std::uint64_t c = add("c");
  held_.not_delivered(a, records_);
  held_.not_delivered(c, records_);
  EXPECT_EQ(names(), (Names{"a", "b"}));
}

TEST_F(HeldChangesTest, AtTheBoundTheOldestRecordGoesAndItsChangeStays) {
  const std::uint64_t first = add("first");
  std::vector<std::uint64_t> later;
  for (std::size_t i = 0; i < HeldChanges::kCapacity; ++i) later.push_back(add(std::to_string(i)));
  EXPECT_EQ(held_.size(), HeldChanges::kCapacity);

  held_.not_delivered(first, records_);  // no longer held: nothing happens, now or later
  EXPECT_EQ(records_.entries.size(), HeldChanges::kCapacity + 1);
  for (auto it = later.rbegin(); it != later.rend(); ++it) held_.not_delivered(*it, records_);
  EXPECT_EQ(names(), Names{"first"});
  EXPECT_EQ(held_.size(), 0u);
}

TEST_F(HeldChangesTest, RepeatedFailuresUnderDeliveredFilesStayWithinTheBound) {
  // Each round: a change whose file fails, then one whose file is delivered on top of it.
  for (int round = 0; round < 200; ++round) {
    const std::uint64_t failed = add("lost");
    add("kept");
    held_.not_delivered(failed, records_);
    ASSERT_LE(held_.size(), HeldChanges::kCapacity);
  }
  EXPECT_EQ(records_.entries.size(), 400u);  // every failed change is held in a delivered file
}

TEST_F(HeldChangesTest, AfterClearNoEarlierNumberIsFound) {
  const std::uint64_t a = add("a");
  held_.clear();
  EXPECT_EQ(held_.size(), 0u);
  const std::uint64_t b = add("b");
  EXPECT_NE(a, b);  // numbers are never given out twice
  held_.not_delivered(a, records_);
  EXPECT_EQ(names(), (Names{"a", "b"}));
  held_.not_delivered(b, records_);
  EXPECT_EQ(names(), Names{"a"});
}

}  // namespace
}  // namespace tindlebox
