// The vault slot: the one process-wide place that holds the unlocked vault, and its lock. Every
// native method that reads, changes, fills or empties the unlocked vault goes through here.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "vault/open_vault.h"

namespace tindlebox {

struct VaultSlot {
  std::mutex mutex;  // not recursive: no call takes it twice
  std::optional<OpenVault> open_vault;
  // Counts every change of open_vault that was sealed into a file, every install and every
  // clear. A change may be taken back only while the count is still the one it left behind.
  std::uint64_t changes = 0;
};

// Exclusive access to the slot's contents for as long as the guard lives.
class SlotGuard {
 public:
  explicit SlotGuard(VaultSlot& slot) : lock_(slot.mutex), slot_(&slot) {}

  std::optional<OpenVault>& open_vault() { return slot_->open_vault; }

  // The slot's change count, and counting one more change.
  std::uint64_t changes() const { return slot_->changes; }
  void count_change() { ++slot_->changes; }

 private:
  std::unique_lock<std::mutex> lock_;
  VaultSlot* slot_;
};

// Blocks until the slot is free and returns its guard. The slot is created empty on the first
// call from any thread and lives until the process ends.
SlotGuard lock_slot();

// The unlocked vault behind `guard`, or Locked when the slot is empty. The pointer is valid only
// while the guard is held.
Result<OpenVault*> require_open_vault(SlotGuard& guard);

// Destroys the vault in the slot, if any (its data key is wiped), and moves `open_vault` in,
// all under the lock.
void install_open_vault(OpenVault&& open_vault);

// Destroys the vault in the slot, if any, and leaves the slot empty.
void clear_open_vault();

}  // namespace tindlebox
