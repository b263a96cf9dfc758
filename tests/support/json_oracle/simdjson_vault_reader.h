// The vault JSON record rules over simdjson's DOM parser: the oracle for the library's own
// piecewise reader, which must accept exactly the same texts and read the same records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vault/records.h"

namespace tindlebox::testing {

// The records of `json`, or nothing when simdjson or the record rules refuse it.
std::optional<VaultData> read_vault_json_with_simdjson(std::span<const std::uint8_t> json);

}  // namespace tindlebox::testing
