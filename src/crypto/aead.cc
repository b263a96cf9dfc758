// The AEAD wrapper over libsodium's crypto_aead_xchacha20poly1305_ietf_*.
#include "crypto/aead.h"

#include <sodium.h>

#include "crypto/sodium.h"
#include "platform/wipe.h"

namespace tindlebox {
namespace {

// libsodium's portable ChaCha20 (the one arm64 and armhf get) copies the last partial block of
// its input into a buffer of its stack frame, XORs it there and leaves it: after an open, the
// end of the plaintext. A call with a larger frame overwrites it.
[[gnu::noinline]] void wipe_cipher_frames() {
  unsigned char frame[4096];
  secure_wipe(frame, sizeof frame);
}

}  // namespace

Result<void> aead_seal(std::span<std::uint8_t> out, std::span<const std::uint8_t> plaintext,
                       std::span<const std::uint8_t> associated_data,
                       std::span<const std::uint8_t, kAeadNonceBytes> nonce,
                       std::span<const std::uint8_t, kAeadKeyBytes> key) {
  if (!sodium_ready() || out.size() != plaintext.size() + kAeadTagBytes) {
    return CoreError::CryptoFailure();
  }
  unsigned long long written = 0;
  const int sealed = crypto_aead_xchacha20poly1305_ietf_encrypt(
      out.data(), &written, plaintext.data(), plaintext.size(), associated_data.data(),
      associated_data.size(), nullptr, nonce.data(), key.data());
  wipe_cipher_frames();
  if (sealed != 0 || written != out.size()) {
    secure_wipe(out.data(), out.size());
    return CoreError::CryptoFailure();
  }
  return {};
}

bool aead_open(std::span<std::uint8_t> out, std::span<const std::uint8_t> sealed,
               std::span<const std::uint8_t> associated_data,
               std::span<const std::uint8_t, kAeadNonceBytes> nonce,
               std::span<const std::uint8_t, kAeadKeyBytes> key) {
  if (!sodium_ready() || sealed.size() < kAeadTagBytes ||
      out.size() != sealed.size() - kAeadTagBytes) {
    secure_wipe(out.data(), out.size());
    return false;
  }
  unsigned long long written = 0;
  const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
      out.data(), &written, nullptr, sealed.data(), sealed.size(), associated_data.data(),
      associated_data.size(), nonce.data(), key.data());
  wipe_cipher_frames();
  if (opened != 0 || written != out.size()) {
    secure_wipe(out.data(), out.size());
    return false;
  }
  return true;
}

}  // namespace tindlebox
