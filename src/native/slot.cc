// The slot is never destroyed: a Java thread may still be inside a native method while the
// process exits, and must not find a destroyed mutex.
#include "native/slot.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace tindlebox {

static_assert(std::is_nothrow_move_constructible_v<OpenVault>,
              "installing must not fail between destroying the old vault and placing the new");

namespace {

VaultSlot& the_slot() {
  static VaultSlot* const slot = new VaultSlot();  // thread-safe first use; never freed
  return *slot;
}

// After an install or clear no change made before can be taken back: its vault is gone.
void note_replaced(VaultSlot& slot) noexcept {
  slot.replaced_at = ++slot.changes;
  slot.waiting.clear();
}

}  // namespace

SlotGuard lock_slot() { return SlotGuard(the_slot()); }

Result<OpenVault*> require_open_vault(SlotGuard& guard) {
  if (!guard.open_vault().has_value()) return CoreError::Locked();
  return &*guard.open_vault();
}

void install_open_vault(OpenVault&& open_vault) {
  SlotGuard guard = lock_slot();
  // Destroy first, then construct in place: the old key is wiped by its own destructor rather
  // than overwritten field by field, and moving an OpenVault cannot throw.
  guard.open_vault().reset();
  guard.open_vault().emplace(std::move(open_vault));
  note_replaced(the_slot());
}

void clear_open_vault() {
  SlotGuard guard = lock_slot();
  guard.open_vault().reset();
  note_replaced(the_slot());
}

void take_back_change(std::uint64_t changes, EntryChange&& change) noexcept {
  VaultSlot& slot = the_slot();
  const std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.open_vault.has_value() || changes <= slot.replaced_at || changes > slot.changes) {
    return;
  }
  if (changes < slot.changes) {
    // Without room to wait, it stays: the vault is then ahead of the caller's file by it.
    try {
      slot.waiting.push_back(WaitingChange{changes, std::move(change)});
    } catch (...) {
    }
    return;
  }
  change.undo(slot.open_vault->records);
  --slot.changes;
  // Changes that waited for this one go now, newest first.
  for (;;) {
    const auto next = std::find_if(slot.waiting.begin(), slot.waiting.end(),
                                   [&](const WaitingChange& w) { return w.changes == slot.changes; });
    if (next == slot.waiting.end()) break;
    next->change.undo(slot.open_vault->records);
    --slot.changes;
    slot.waiting.erase(next);
  }
}

}  // namespace tindlebox
