// Argon2id on this library's own implementation (argon2id.h), and HKDF-SHA-256 on libsodium's
// incremental HMAC-SHA-256.
#include "crypto/kdf.h"

#include <sodium.h>

#include <algorithm>
#include <cstddef>

#include "crypto/argon2id.h"
#include "crypto/sodium.h"
#include "platform/wipe.h"

namespace tindlebox {
namespace {

constexpr std::size_t kHashBytes = crypto_auth_hmacsha256_BYTES;
constexpr std::size_t kMaxExpandBytes = 255 * kHashBytes;

}  // namespace

Result<void> argon2id(std::span<std::uint8_t> out, std::span<const std::uint8_t> password,
                      std::span<const std::uint8_t> salt, const Argon2idCost& cost) {
  const argon2::Status status = argon2::hash(out, {password, salt}, cost);
  if (status == argon2::Status::ok) return {};
  secure_wipe(out.data(), out.size());
  return status == argon2::Status::bad_parameters ? CoreError::InvalidFormat()
                                                  : CoreError::CryptoFailure();
}

void hkdf_sha256_extract(std::span<std::uint8_t, 32> prk, std::span<const std::uint8_t> salt,
                         std::span<const std::uint8_t> ikm) {
  static_cast<void>(sodium_ready());  // as libsodium asks; HMAC-SHA-256 works either way
  crypto_auth_hmacsha256_state state;
  // The key pointer is declared non-null even for a key of length 0 (an empty salt).
  static constexpr std::uint8_t kNoSalt = 0;
  crypto_auth_hmacsha256_init(&state, salt.empty() ? &kNoSalt : salt.data(), salt.size());
  crypto_auth_hmacsha256_update(&state, ikm.data(), ikm.size());
  crypto_auth_hmacsha256_final(&state, prk.data());
  secure_wipe(&state, sizeof state);
}

Result<void> hkdf_sha256_expand(std::span<std::uint8_t> out, std::span<const std::uint8_t, 32> prk,
                                std::span<const std::uint8_t> info) {
  if (out.size() > kMaxExpandBytes) {
    secure_wipe(out.data(), out.size());
    return CoreError::CryptoFailure();
  }
  static_cast<void>(sodium_ready());
  crypto_auth_hmacsha256_state state;
  std::uint8_t block[kHashBytes];  // T(i)
  std::size_t done = 0;
  for (std::uint8_t counter = 1; done < out.size(); ++counter) {
    crypto_auth_hmacsha256_init(&state, prk.data(), prk.size());
    if (counter > 1) crypto_auth_hmacsha256_update(&state, block, sizeof block);
    crypto_auth_hmacsha256_update(&state, info.data(), info.size());
    crypto_auth_hmacsha256_update(&state, &counter, 1);
    crypto_auth_hmacsha256_final(&state, block);
    const std::size_t take = std::min(sizeof block, out.size() - done);
    std::copy_n(block, take, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += take;
  }
  secure_wipe(&state, sizeof state);
  secure_wipe(block, sizeof block);
  return {};
}

}  // namespace tindlebox
