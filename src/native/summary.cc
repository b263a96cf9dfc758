#include "native/summary.h"

#include <new>

#include "bytes/hex.h"

namespace tindlebox {

std::string VaultId::text() const { return hex_lower(bytes); }

Result<VaultSummary> summarize(const OpenVault& open_vault) {
  const VaultData& records = open_vault.records;
  try {
    VaultSummary summary{records.schema, records.created_at, records.updated_at, {}};
    summary.entries.reserve(records.entries.size());
    for (const Entry& entry : records.entries) {
      summary.entries.push_back(static_cast<const EntryListing&>(entry));
    }
    return summary;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

SecurityInfo security_info_of(const VaultHeader& header) {
  SecurityInfo info;
  info.kdf_params = header.kdf_params;
  return info;
}

VaultId vault_id_of(const VaultHeader& header) { return VaultId{header.vault_id}; }

}  // namespace tindlebox
