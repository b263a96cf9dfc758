#include "native/slot.h"

#include <type_traits>
#include <utility>

namespace tindlebox {

static_assert(std::is_nothrow_move_constructible_v<OpenVault>,
              "installing must not fail between destroying the old vault and placing the new");

Result<OpenVault*> require_open_vault(SlotGuard& guard) {
  if (!guard.open_vault().has_value()) return CoreError::Locked();
  return &*guard.open_vault();
}

void install_open_vault(VaultSlot& slot, OpenVault&& open_vault) {
  SlotGuard guard(slot);
  // Destroy first, then construct in place: the old key is wiped by its own destructor rather
  // than overwritten field by field, and moving an OpenVault cannot throw.
  guard.open_vault().reset();
  guard.open_vault().emplace(std::move(open_vault));
  slot.changes.clear();
}

void clear_open_vault(VaultSlot& slot) {
  SlotGuard guard(slot);
  guard.open_vault().reset();
  slot.changes.clear();
}

void take_back_change(VaultSlot& slot, std::uint64_t change) noexcept {
  const std::lock_guard<std::mutex> lock(slot.mutex);
  if (slot.open_vault.has_value()) slot.changes.not_delivered(change, slot.open_vault->records);
}

}  // namespace tindlebox
