// SHA-256 over libsodium's crypto_hash_sha256_*.
#include "crypto/sha256.h"

#include <sodium.h>

#include "crypto/sodium.h"
#include "platform/wipe.h"

namespace tindlebox {

static_assert(kSha256Bytes == crypto_hash_sha256_BYTES);

void sha256(std::span<std::uint8_t, kSha256Bytes> digest,
            std::initializer_list<std::span<const std::uint8_t>> pieces) {
  // libsodium's SHA-256 has no CPU-specific variant, so it is correct whether or not the
  // initialisation succeeded; it is asked for all the same, as for every primitive.
  static_cast<void>(sodium_ready());
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  for (const std::span<const std::uint8_t> piece : pieces) {
    crypto_hash_sha256_update(&state, piece.data(), piece.size());
  }
  crypto_hash_sha256_final(&state, digest.data());
  secure_wipe(&state, sizeof state);
}

}  // namespace tindlebox
