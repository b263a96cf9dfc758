// The status results as plain records: the summary of an unlocked vault (no secret in it), the
// protection parameters of a vault file's header, and its identifier. The JNI exports turn them
// into text with native/documents.h; the command line shows them as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"
#include "vault/records.h"

namespace tindlebox {

// An entry as the summary shows it: the record's listing members, without its sealed phrase.
using EntrySummary = EntryListing;

struct VaultSummary {
  std::uint16_t schema = 1;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::vector<EntrySummary> entries;  // in stored order
  bool operator==(const VaultSummary&) const = default;
};

// The protection of a vault file: constant descriptions and the header's Argon2id cost.
struct SecurityInfo {
  std::uint16_t format_version = 1;
  std::string_view cipher = "XChaCha20-Poly1305";
  std::string_view kdf = "Argon2id v1.3";
  KdfParams kdf_params;
  std::string_view factor_model =
      "Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256";
  std::string_view padding = "Authenticated fixed-size buckets";
  bool operator==(const SecurityInfo&) const = default;
};

// The 16 bytes of a vault file's vault_id; its text is 32 lowercase hexadecimal digits.
struct VaultId {
  std::array<std::uint8_t, 16> bytes{};
  std::string text() const;
  bool operator==(const VaultId&) const = default;
};

// Everything of the records but the sealed phrases; nothing of the key or the header. Internal
// if memory runs out.
Result<VaultSummary> summarize(const OpenVault& open_vault);

SecurityInfo security_info_of(const VaultHeader& header);

VaultId vault_id_of(const VaultHeader& header);

}  // namespace tindlebox
