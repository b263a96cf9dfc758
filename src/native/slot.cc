// The slot is never destroyed: a Java thread may still be inside a native method while the
// process exits, and must not find a destroyed mutex.
#include "native/slot.h"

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
  the_slot().changes.clear();
}

void clear_open_vault() {
  SlotGuard guard = lock_slot();
  guard.open_vault().reset();
  the_slot().changes.clear();
}

void take_back_change(std::uint64_t change) noexcept {
  VaultSlot& slot = the_slot();
  const std::lock_guard<std::mutex> lock(slot.mutex);
  if (slot.open_vault.has_value()) slot.changes.not_delivered(change, slot.open_vault->records);
}

}  // namespace tindlebox
