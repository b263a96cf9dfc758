// The status documents: the summary of an unlocked vault (no secret in it), the protection
// parameters of a vault file's header, and the vault identifier text.
#pragma once

#include <string>

#include "base/result.h"
#include "vault/open_vault.h"
#include "vault/records.h"

namespace tindlebox {

// {"schema":…,"created_at":…,"updated_at":…,"entries":[{"id":…,"name":…,"chain_id":…,
// "word_count":…,"language":…,"created_at":…,"last_verified_at":…},…]}. Nothing of the sealed
// phrases, the key or the header is written. Internal if memory runs out.
Result<std::string> write_summary(const OpenVault& open_vault);

// The security information document: the constant format, cipher and KDF descriptions with the
// header's three Argon2id cost numbers. Internal if memory runs out.
Result<std::string> write_security_info(const VaultHeader& header);

// The 16 bytes of vault_id as 32 lowercase hexadecimal digits.
std::string vault_id_text(const VaultHeader& header);

}  // namespace tindlebox
