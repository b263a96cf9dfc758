// The vault slot: empty at first, filled and replaced by install, emptied by clear, the old
// vault's key wiped in both cases, and Locked whenever there is nothing to work on.
#include "native/slot.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "native/methods.h"

namespace tindlebox {
namespace {

OpenVault vault_with(std::uint64_t created_at, std::uint8_t key_byte) {
  OpenVault open_vault;
  open_vault.records = VaultData{1, created_at, created_at, {}};
  for (std::size_t i = 0; i < 32; ++i) open_vault.dek[i] = key_byte;
  open_vault.header.vault_id.fill(key_byte);
  return open_vault;
}

// Each test has a slot of its own.
class VaultSlotTest : public ::testing::Test {
 protected:
  VaultSlot slot;
};

TEST_F(VaultSlotTest, EmptyWhenMade) {
  EXPECT_FALSE(methods::is_unlocked(slot));
  SlotGuard guard(slot);
  EXPECT_FALSE(guard.unlocked());
  Result<OpenVault*> open_vault = guard.require_open_vault();
  ASSERT_FALSE(open_vault.ok());
  EXPECT_EQ(open_vault.error().kind(), ErrorKind::Locked);
}

TEST_F(VaultSlotTest, InstallFillsAndReplaces) {
  slot.clear_open_vault();
  slot.install_open_vault(vault_with(111, 0x11));
  EXPECT_TRUE(methods::is_unlocked(slot));
  {
    SlotGuard guard(slot);
    Result<OpenVault*> open_vault = guard.require_open_vault();
    ASSERT_TRUE(open_vault.ok());
    EXPECT_EQ(open_vault.value()->records.created_at, 111u);
    EXPECT_EQ(open_vault.value()->dek[31], 0x11);
  }
  slot.install_open_vault(vault_with(222, 0x22));
  SlotGuard guard(slot);
  Result<OpenVault*> open_vault = guard.require_open_vault();
  ASSERT_TRUE(open_vault.ok());
  EXPECT_EQ(open_vault.value()->records.created_at, 222u);
  EXPECT_EQ(open_vault.value()->header.vault_id[0], 0x22);
  EXPECT_EQ(open_vault.value()->dek[0], 0x22);
}

TEST_F(VaultSlotTest, ChangesThroughTheGuardStay) {
  slot.install_open_vault(vault_with(1, 0x33));
  {
    SlotGuard guard(slot);
    Result<OpenVault*> open_vault = guard.require_open_vault();
    ASSERT_TRUE(open_vault.ok());
    open_vault.value()->records.updated_at = 99;
  }
  SlotGuard guard(slot);
  EXPECT_EQ(guard.require_open_vault().value()->records.updated_at, 99u);
}

TEST_F(VaultSlotTest, ClearWipesTheKeyAndEmpties) {
  slot.install_open_vault(vault_with(1, 0x5A));
  const volatile std::uint8_t* key_bytes = nullptr;
  {
    SlotGuard guard(slot);
    key_bytes = guard.require_open_vault().value()->dek.data();
  }
  slot.clear_open_vault();
  EXPECT_FALSE(methods::is_unlocked(slot));
  // The slot's storage outlives the vault that was in it, so the bytes can still be looked at.
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(key_bytes[i], 0) << i;
}

TEST_F(VaultSlotTest, ClearingTwiceOrWhenEmptyChangesNothing) {
  slot.clear_open_vault();
  slot.clear_open_vault();
  methods::lock(slot);
  EXPECT_FALSE(methods::is_unlocked(slot));
}

TEST_F(VaultSlotTest, TwoSlotsHoldTheirOwnVaults) {
  VaultSlot other;
  slot.install_open_vault(vault_with(1, 0x11));
  EXPECT_FALSE(methods::is_unlocked(other));
  other.install_open_vault(vault_with(2, 0x22));
  methods::lock(slot);
  EXPECT_FALSE(methods::is_unlocked(slot));
  SlotGuard guard(other);
  ASSERT_TRUE(guard.unlocked());
  EXPECT_EQ(guard.require_open_vault().value()->records.created_at, 2u);
}

}  // namespace
}  // namespace tindlebox
