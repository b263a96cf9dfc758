// Argon2id (RFC 9106, version 0x13, libargon2) and HKDF-SHA-256 (RFC 5869, on libsodium's
// HMAC-SHA-256), as the key derivation uses them.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"

namespace tindlebox {

struct Argon2idCost {
  std::uint32_t memory_kib;
  std::uint32_t iterations;
  std::uint32_t lanes;
};

// Argon2id of `password` with `salt`, no secret and no associated data, computed on the calling
// thread, into `out`. InvalidFormat when libargon2 rejects the parameters, CryptoFailure when
// the computation fails (memory cannot be had). libargon2 wipes its memory blocks; the password
// is not copied.
Result<void> argon2id(std::span<std::uint8_t> out, std::span<const std::uint8_t> password,
                      std::span<const std::uint8_t> salt, const Argon2idCost& cost);

// HKDF-Extract: the 32-byte pseudorandom key.
void hkdf_sha256_extract(std::span<std::uint8_t, 32> prk, std::span<const std::uint8_t> salt,
                         std::span<const std::uint8_t> ikm);

// HKDF-Expand into `out` (at most 255 * 32 bytes, otherwise CryptoFailure).
Result<void> hkdf_sha256_expand(std::span<std::uint8_t> out, std::span<const std::uint8_t, 32> prk,
                                std::span<const std::uint8_t> info);

}  // namespace tindlebox
