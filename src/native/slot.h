// The vault slot: the place that holds the unlocked vault, and its lock. Every operation that
// reads, changes, fills or empties the unlocked vault is given the slot it acts on. The shipped
// library has one per process (native/jni/process_slot.h), the recovery page one in its
// interface, the command line one per session; tests make a fresh one each.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.h"
#include "entries/entry_operations.h"
#include "native/held_changes.h"
#include "vault/open_vault.h"

namespace tindlebox {

// Empty when made; destroying it destroys the vault it holds, whose data key is wiped. The vault
// is placed and removed only by install_open_vault and clear_open_vault, which also forget the held
// changes: those belong to the vault they were made to. A guard reaches the vault in between, never
// the place it sits in.
class VaultSlot {
 public:
  VaultSlot() = default;
  VaultSlot(const VaultSlot&) = delete;
  VaultSlot& operator=(const VaultSlot&) = delete;

  // Destroys the vault in the slot, if any (its data key is wiped), and moves `open_vault` in,
  // all under the lock.
  void install_open_vault(OpenVault&& open_vault);

  // Destroys the vault in the slot, if any, and leaves the slot empty.
  void clear_open_vault();

  // Takes back the add or delete numbered `change` (SlotGuard::hold_change), whose file could
  // not be handed to the caller, as HeldChanges::not_delivered says. After an install or clear
  // nothing is taken back: the vault it was made to is gone.
  void take_back_change(std::uint64_t change) noexcept;

 private:
  friend class SlotGuard;

  std::mutex mutex_;  // not recursive: no call takes it twice
  std::optional<OpenVault> open_vault_;
  // The latest changes of open_vault_ that were sealed into a file.
  HeldChanges changes_;
};

// Exclusive access to a slot's vault for as long as the guard lives; made by blocking until the
// slot is free.
class SlotGuard {
 public:
  explicit SlotGuard(VaultSlot& slot) : lock_(slot.mutex_), slot_(&slot) {}

  // The unlocked vault, or Locked when the slot is empty. The pointer is valid only while the
  // guard is held.
  Result<OpenVault*> require_open_vault();

  bool unlocked() const { return slot_->open_vault_.has_value(); }

  // Holds the record of a change just made to the vault and sealed into a file; the number
  // take_back_change needs.
  std::uint64_t hold_change(EntryChange&& change) noexcept {
    return slot_->changes_.hold(std::move(change));
  }

 private:
  std::unique_lock<std::mutex> lock_;
  VaultSlot* slot_;
};

}  // namespace tindlebox
