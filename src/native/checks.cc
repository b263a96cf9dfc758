#include "native/checks.h"

#include "entries/entry_operations.h"
#include "native/slot.h"
#include "platform/register_wipe.h"

namespace tindlebox::methods {

Result<std::vector<EntryCheck>> check_entries(VaultSlot& slot) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.open_vault());
  std::vector<EntryCheck> checks;
  checks.reserve(open_vault->records.entries.size());
  for (const Entry& entry : open_vault->records.entries) {
    checks.push_back({entry.id, entry.name, check_entry(*open_vault, entry)});
  }
  return checks;
}

Result<std::vector<std::string>> entries_with_phrase(VaultSlot& slot,
                                                     std::span<const std::uint8_t> phrase) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.open_vault());
  return tindlebox::entries_with_phrase(*open_vault, phrase);
}

Result<void> check_entry_fields(std::string_view name, std::string_view chain_id) {
  return tindlebox::check_entry_fields(name, chain_id);
}

}  // namespace tindlebox::methods
