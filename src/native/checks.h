// Operations of the command line beside the native methods, over the same slot: every stored
// phrase checked without being shown, a new phrase compared with the stored ones, and the name
// and chain profile of a new entry checked before any secret is asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "entries/entry_check.h"
#include "native/slot.h"

namespace tindlebox::methods {

struct EntryCheck {
  std::string id;
  std::string name;
  std::uint8_t word_count = 0;  // as the record says
  std::string language;         // as the record says
  EntryVerdict verdict;
};

// One verdict per entry of the vault unlocked in `slot`, in stored order, or Locked.
Result<std::vector<EntryCheck>> check_entries(VaultSlot& slot);

// The same for `file` opened with master password and recovery key (or its DEK) and read entry
// by entry: each is checked as it is read and only its verdict kept; nothing is installed.
// Fails as unlock_vault (open_with_dek) fails.
Result<std::vector<EntryCheck>> check_file(std::span<const std::uint8_t> password,
                                           std::string_view recovery_key,
                                           std::span<const std::uint8_t> file);
Result<std::vector<EntryCheck>> check_file_with_dek(std::span<const std::uint8_t> dek,
                                                    std::span<const std::uint8_t> file);

// The ids of the entries of the vault unlocked in `slot` holding `phrase`, or Locked,
// InvalidMnemonic.
Result<std::vector<std::string>> entries_with_phrase(VaultSlot& slot,
                                                     std::span<const std::uint8_t> phrase);

// InvalidInput as add_entry would give it for this name or chain profile; no vault needed.
Result<void> check_entry_fields(std::string_view name, std::string_view chain_id);

}  // namespace tindlebox::methods
