#include "native/checks.h"

#include "entries/entry_operations.h"
#include "native/slot.h"
#include "platform/register_wipe.h"
#include "vault/lifecycle.h"

namespace tindlebox::methods {

Result<std::vector<EntryCheck>> check_entries(VaultSlot& slot) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.require_open_vault());
  std::vector<EntryCheck> checks;
  checks.reserve(open_vault->records.entries.size());
  for (const Entry& entry : open_vault->records.entries) {
    checks.push_back(
        {entry.id, entry.name, entry.word_count, entry.language, check_entry(*open_vault, entry)});
  }
  return checks;
}

namespace {

// The checks of the entries `read` hands to its sink one by one, in a list reserved for as many
// entries as `file` can hold.
template <class Read>
Result<std::vector<EntryCheck>> checks_as_read(std::span<const std::uint8_t> file,
                                               const Read& read) {
  std::vector<EntryCheck> checks;
  TB_TRY(reserve_for_entries(checks, file.size()));
  const KeyedEntrySink check = [&checks](const VaultKeys& keys, Entry&& entry) {
    EntryVerdict verdict = check_entry(keys.dek, keys.header, entry);
    checks.push_back({std::move(entry.id), std::move(entry.name), entry.word_count,
                      std::move(entry.language), std::move(verdict)});
  };
  TB_TRY(read(check));
  return checks;
}

}  // namespace

Result<std::vector<EntryCheck>> check_file(std::span<const std::uint8_t> password,
                                           std::string_view recovery_key,
                                           std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return checks_as_read(file, [&](const KeyedEntrySink& sink) {
    return tindlebox::read_entries(password, recovery_key, file, sink);
  });
}

Result<std::vector<EntryCheck>> check_file_with_dek(std::span<const std::uint8_t> dek,
                                                    std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return checks_as_read(file, [&](const KeyedEntrySink& sink) {
    return tindlebox::read_entries_with_dek(dek, file, sink);
  });
}

Result<std::vector<std::string>> entries_with_phrase(VaultSlot& slot,
                                                     std::span<const std::uint8_t> phrase) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.require_open_vault());
  return tindlebox::entries_with_phrase(*open_vault, phrase);
}

Result<void> check_entry_fields(std::string_view name, std::string_view chain_id) {
  return tindlebox::check_entry_fields(name, chain_id);
}

}  // namespace tindlebox::methods
