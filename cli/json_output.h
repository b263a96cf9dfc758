// The --json form of info, list and validate: one compact JSON object per run, members in a
// fixed order, names as the README lists them, so scripts need not read the German tables.
#pragma once

#include <cstdint>
#include <string>

#include "mnemonic/mnemonic.h"
#include "native/summary.h"

namespace tindlebox::cli {

std::string info_json(const std::string& vault_id, std::uint64_t file_size,
                      const SecurityInfo& info);
std::string list_json(const VaultSummary& summary);
std::string validation_json(const MnemonicValidation& validation);

}  // namespace tindlebox::cli
