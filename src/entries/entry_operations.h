// Adding and deleting entries of the open vault, each followed by the re-seal of the whole
// vault. The caller holds the slot lock and passes the installed OpenVault.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"

namespace tindlebox {

// The new vault file. If sealing fails the open vault is restored as it was, so it always
// equals the last file handed out.
Result<std::vector<std::uint8_t>> add_entry(OpenVault& open_vault, std::string_view name,
                                            std::string_view chain_id,
                                            std::span<const std::uint8_t> phrase);

Result<std::vector<std::uint8_t>> delete_entry(OpenVault& open_vault, std::string_view entry_id);

}  // namespace tindlebox
