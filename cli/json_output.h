// The --json form of info: the vault's id and size and its protection parameters in one compact
// JSON object, members in a fixed order. list and validate print the library's own documents.
#pragma once

#include <cstdint>
#include <string>

#include "native/summary.h"

namespace tindlebox::cli {

std::string info_json(const std::string& vault_id, std::uint64_t file_size,
                      const SecurityInfo& info);

}  // namespace tindlebox::cli
