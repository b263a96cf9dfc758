// XChaCha20-Poly1305 (HChaCha20 subkey, then ChaCha20-Poly1305 of RFC 8439) in the combined
// form the vault uses everywhere: ciphertext followed by the 16-byte tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace tindlebox {

inline constexpr std::size_t kAeadKeyBytes = 32;
inline constexpr std::size_t kAeadNonceBytes = 24;
inline constexpr std::size_t kAeadTagBytes = 16;

// Encrypts `plaintext` into `out`, which must be exactly plaintext.size() + 16 bytes; `out` may
// start at the same address as `plaintext` (in-place sealing). CryptoFailure if the cipher
// reports an error.
Result<void> aead_seal(std::span<std::uint8_t> out, std::span<const std::uint8_t> plaintext,
                       std::span<const std::uint8_t> associated_data,
                       std::span<const std::uint8_t, kAeadNonceBytes> nonce,
                       std::span<const std::uint8_t, kAeadKeyBytes> key);

// Verifies and decrypts `sealed` into `out` (sealed.size() - 16 bytes; may start at the same
// address as `sealed`). Returns false when the tag does not verify or `sealed` is shorter than
// the tag; `out` is then zeroed, so unverified plaintext never reaches a caller.
bool aead_open(std::span<std::uint8_t> out, std::span<const std::uint8_t> sealed,
               std::span<const std::uint8_t> associated_data,
               std::span<const std::uint8_t, kAeadNonceBytes> nonce,
               std::span<const std::uint8_t, kAeadKeyBytes> key);

}  // namespace tindlebox
