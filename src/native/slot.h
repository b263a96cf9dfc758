// The vault slot: the one process-wide place that holds the unlocked vault, and its lock. Every
// native method that reads, changes, fills or empties the unlocked vault goes through here.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/result.h"
#include "entries/entry_operations.h"
#include "vault/open_vault.h"

namespace tindlebox {

// A change whose file never reached the caller, kept until the changes made after it are
// settled: it goes once they have all been taken back. One whose later changes reached the
// caller is never reached again and stays until the next install or clear drops it.
struct WaitingChange {
  std::uint64_t changes;  // the count the change left
  EntryChange change;
};

struct VaultSlot {
  std::mutex mutex;  // not recursive: no call takes it twice
  std::optional<OpenVault> open_vault;
  // Counts every change of open_vault that was sealed into a file, every install and every
  // clear; taking the latest change back counts it off again, since the vault is then as it
  // was before. A change may be taken back only while the count is the one it left behind.
  std::uint64_t changes = 0;
  std::uint64_t replaced_at = 0;  // the count the last install or clear left
  std::vector<WaitingChange> waiting;
};

// Exclusive access to the slot's contents for as long as the guard lives.
class SlotGuard {
 public:
  explicit SlotGuard(VaultSlot& slot) : lock_(slot.mutex), slot_(&slot) {}

  std::optional<OpenVault>& open_vault() { return slot_->open_vault; }

  // Counts a change of the vault that was sealed into a file; the count it leaves, which
  // take_back_change needs.
  std::uint64_t count_change() { return ++slot_->changes; }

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

// Takes back an add or delete whose file could not be handed to the caller; `changes` is the
// count the change left. It is undone at once when nothing happened since. When later changes
// stand on top of it, it waits for them: once they have all been taken back it goes too, but if
// any of them reached the caller, that file holds this change and it stays. After an install
// or clear it is dropped: the vault it was made to is gone.
void take_back_change(std::uint64_t changes, EntryChange&& change) noexcept;

}  // namespace tindlebox
