// From master password and recovery key to the key-encryption key (Argon2id, then HKDF-SHA-256
// over a length-prefixed block of both factors), and the wrap of the data key under it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"
#include "platform/secret.h"
#include "recovery/recovery_key.h"
#include "vault/records.h"

namespace tindlebox {

// InvalidInput ("Masterpasswort muss 12 bis 1024 Bytes lang sein"), InvalidFormat (cost
// parameters) or CryptoFailure (Argon2id could not run, e.g. out of memory).
Result<Key32> derive_kek(std::span<const std::uint8_t> password, const RecoveryKey& recovery_key,
                         const VaultHeader& header);

// The 48 bytes of wrapped_dek; the header's other fields must be final (they are authenticated).
Result<std::array<std::uint8_t, 48>> wrap_dek(const Key32& kek, const Key32& dek,
                                              const VaultHeader& header);

// The DEK, or WrongCredentials.
Result<Key32> unwrap_dek(const Key32& kek, const VaultHeader& header);

}  // namespace tindlebox
