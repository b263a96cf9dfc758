#include "native/slot.h"

#include <type_traits>
#include <utility>

namespace tindlebox {

static_assert(std::is_nothrow_move_constructible_v<OpenVault>,
              "installing must not fail between destroying the old vault and placing the new");

void VaultSlot::install_open_vault(OpenVault&& open_vault) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Destroy first, then construct in place: the old key is wiped by its own destructor rather
  // than overwritten field by field, and moving an OpenVault cannot throw.
  open_vault_.reset();
  open_vault_.emplace(std::move(open_vault));
  changes_.clear();
}

void VaultSlot::clear_open_vault() {
  const std::lock_guard<std::mutex> lock(mutex_);
  open_vault_.reset();
  changes_.clear();
}

void VaultSlot::take_back_change(std::uint64_t change) noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (open_vault_.has_value()) changes_.not_delivered(change, open_vault_->records);
}

Result<OpenVault*> SlotGuard::require_open_vault() {
  if (!slot_->open_vault_.has_value()) return CoreError::Locked();
  return &*slot_->open_vault_;
}

}  // namespace tindlebox
