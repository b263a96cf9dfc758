// Bringing a vault into memory: creating a new one, unlocking a file with master password and
// recovery key, reopening it with the device key. Each builds a complete OpenVault and leaves
// installing it in the slot to the caller; nothing here touches the slot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"
#include "vault/records.h"

namespace tindlebox {

struct CreatedVault {
  OpenVault open_vault;
  std::vector<std::uint8_t> file;
};

// A new empty vault sealed into its first file. `cost` is kCreationKdfParams for every vault the
// app creates; tests pass cheaper ones (the header carries them and unlocking honours them).
Result<CreatedVault> create_vault(std::span<const std::uint8_t> password,
                                  std::string_view recovery_key_text,
                                  const KdfParams& cost = kCreationKdfParams);

Result<OpenVault> unlock_vault(std::span<const std::uint8_t> password,
                               std::string_view recovery_key_text,
                               std::span<const std::uint8_t> file);

Result<OpenVault> open_with_dek(std::span<const std::uint8_t> dek,
                                std::span<const std::uint8_t> file);

// The keys of the vault being read, for a sink that opens what its entries seal.
struct VaultKeys {
  std::span<const std::uint8_t, 32> dek;
  const VaultHeader& header;
};
using KeyedEntrySink = std::function<void(const VaultKeys& keys, Entry&& entry)>;

// The same two, for a reader that needs the entries once and no open vault: each entry goes to
// `sink` with the keys as the payload is read (the result holds none), and nothing of the keys
// is kept.
Result<VaultData> read_entries(std::span<const std::uint8_t> password,
                               std::string_view recovery_key_text,
                               std::span<const std::uint8_t> file, const KeyedEntrySink& sink);
Result<VaultData> read_entries_with_dek(std::span<const std::uint8_t> dek,
                                        std::span<const std::uint8_t> file,
                                        const KeyedEntrySink& sink);

// Reserves in `list` room for as many entries as a file of `file_size` bytes can hand to the
// sink (a reservation takes memory only where entries are written), so the list is never copied
// as it grows beside the file; Internal when even that cannot be had.
template <class T>
Result<void> reserve_for_entries(std::vector<T>& list, std::size_t file_size) {
  try {
    list.reserve(std::min(kMaxEntries, file_size / kLeastEntryJsonBytes));
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
  return {};
}

}  // namespace tindlebox
