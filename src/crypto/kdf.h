// Argon2id (RFC 9106, version 0x13, this library's own, see argon2id.h) and HKDF-SHA-256
// (RFC 5869, on libsodium's HMAC-SHA-256), as the key derivation uses them.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "crypto/argon2id.h"

namespace tindlebox {

// Argon2id of `password` with `salt`, no secret and no associated data, into `out`, the lanes
// on up to as many threads as the hardware runs at once (all joined before it returns).
// InvalidFormat for parameters outside what Argon2id defines (tag under 4 bytes, salt under 8,
// no passes or lanes, under 8 KiB per lane), CryptoFailure when the memory cannot be had; `out`
// is zeroed on failure. The memory blocks are wiped; the password is not copied.
Result<void> argon2id(std::span<std::uint8_t> out, std::span<const std::uint8_t> password,
                      std::span<const std::uint8_t> salt, const Argon2idCost& cost);

// HKDF-Extract: the 32-byte pseudorandom key.
void hkdf_sha256_extract(std::span<std::uint8_t, 32> prk, std::span<const std::uint8_t> salt,
                         std::span<const std::uint8_t> ikm);

// HKDF-Expand into `out` (at most 255 * 32 bytes, otherwise CryptoFailure).
Result<void> hkdf_sha256_expand(std::span<std::uint8_t> out, std::span<const std::uint8_t, 32> prk,
                                std::span<const std::uint8_t> info);

}  // namespace tindlebox
