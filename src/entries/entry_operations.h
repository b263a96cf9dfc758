// Adding and deleting entries of the open vault, each followed by the re-seal of the whole
// vault. The caller holds the slot lock and passes the installed OpenVault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"

namespace tindlebox {

// What one add or delete did to the vault's records, kept so the change can be taken back:
// here when its seal fails, and by the caller when the file holding it cannot be handed on.
class EntryChange {
 public:
  // An entry appended at the end; `previous_updated_at` is the vault's time stamp before.
  static EntryChange appended(std::uint64_t previous_updated_at);
  // The entries `removed`, which stood at the ascending `positions` of a list of
  // `previous_size` entries.
  static EntryChange removed(std::uint64_t previous_updated_at, std::size_t previous_size,
                             std::vector<std::size_t> positions, std::vector<Entry> removed);

  // Puts the records back as they were before the change. Only for the vault the change was
  // made to, with nothing else changed since; then it allocates nothing and cannot fail.
  void undo(VaultData& vault) noexcept;

 private:
  EntryChange() = default;

  std::uint64_t previous_updated_at_ = 0;
  std::size_t previous_size_ = 0;
  std::vector<std::size_t> positions_;  // empty for an add
  std::vector<Entry> removed_;
};

// A change and the file it was sealed into.
struct ChangedVault {
  std::vector<std::uint8_t> file;
  EntryChange change;
};

// The longest name (code points) and chain profile (bytes), White_Space at either end not
// counted.
inline constexpr std::size_t kMaxNameCodePoints = 80;
inline constexpr std::size_t kMaxChainIdBytes = 80;

// InvalidInput when `name` or `chain_id` would be refused by add_entry; needs no vault, so a
// caller can check them before it asks for any secret.
Result<void> check_entry_fields(std::string_view name, std::string_view chain_id);

// The new vault file. If sealing fails the change is undone, so the open vault always equals
// the last file handed out.
Result<ChangedVault> add_entry(OpenVault& open_vault, std::string_view name,
                               std::string_view chain_id, std::span<const std::uint8_t> phrase);

Result<ChangedVault> delete_entry(OpenVault& open_vault, std::string_view entry_id);

}  // namespace tindlebox
