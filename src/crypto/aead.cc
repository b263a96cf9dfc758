// The AEAD wrapper over libsodium's crypto_aead_xchacha20poly1305_ietf_*.
#include "crypto/aead.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>

#include "crypto/sodium.h"
#include "platform/declassify.h"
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
  // Ciphertext and tag are what the file carries: public.
  declassify(out.data(), out.size());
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
  // The piece opener in one go: its verdict is the one place where the tag comparison becomes
  // public, where libsodium's own decrypt would branch on it inside.
  AeadPieceOpener opener(sealed, associated_data, nonce, key);
  const bool opened = opener.verify();
  if (opened) opener.decrypt(0, out);
  wipe_cipher_frames();
  if (!opened) {
    secure_wipe(out.data(), out.size());
    return false;
  }
  return true;
}

// XChaCha20-Poly1305 spelled out as libsodium composes it: HChaCha20 over the first 16 nonce
// bytes gives the subkey; ChaCha20-Poly1305 (RFC 8439) then runs under it with the nonce
// 0x00000000 || the last 8 bytes. The Poly1305 key is keystream block 0, the plaintext starts
// at block 1.
AeadPieceOpener::AeadPieceOpener(std::span<const std::uint8_t> sealed,
                                 std::span<const std::uint8_t> associated_data,
                                 std::span<const std::uint8_t, kAeadNonceBytes> nonce,
                                 std::span<const std::uint8_t, kAeadKeyBytes> key)
    : associated_data_(associated_data) {
  static_assert(crypto_core_hchacha20_OUTPUTBYTES == kAeadKeyBytes);
  static_assert(crypto_stream_chacha20_ietf_NONCEBYTES == sizeof inner_nonce_);
  if (!sodium_ready() || sealed.size() < kAeadTagBytes) return;
  ciphertext_ = sealed.first(sealed.size() - kAeadTagBytes);
  tag_ = sealed.last(kAeadTagBytes);
  if (crypto_core_hchacha20(subkey_, nonce.data(), key.data(), nullptr) != 0) return;
  std::memcpy(inner_nonce_ + 4, nonce.data() + crypto_core_hchacha20_INPUTBYTES, 8);
  usable_ = true;
}

AeadPieceOpener::~AeadPieceOpener() { secure_wipe(subkey_, sizeof subkey_); }

bool AeadPieceOpener::verify() {
  if (!usable_) return false;
  static const std::uint8_t kZeros[16] = {};
  std::uint8_t block0[64];
  crypto_stream_chacha20_ietf(block0, sizeof block0, inner_nonce_, subkey_);
  crypto_onetimeauth_poly1305_state state;
  crypto_onetimeauth_poly1305_init(&state, block0);
  secure_wipe(block0, sizeof block0);
  const auto pad = [](std::size_t n) { return (16 - (n & 15)) & 15; };
  crypto_onetimeauth_poly1305_update(&state, associated_data_.data(), associated_data_.size());
  crypto_onetimeauth_poly1305_update(&state, kZeros, pad(associated_data_.size()));
  crypto_onetimeauth_poly1305_update(&state, ciphertext_.data(), ciphertext_.size());
  crypto_onetimeauth_poly1305_update(&state, kZeros, pad(ciphertext_.size()));
  std::uint8_t lengths[16];
  const std::uint64_t sizes[2] = {associated_data_.size(), ciphertext_.size()};
  for (int i = 0; i < 16; ++i) {
    lengths[i] = static_cast<std::uint8_t>(sizes[i / 8] >> (8 * (i % 8)));
  }
  crypto_onetimeauth_poly1305_update(&state, lengths, sizeof lengths);
  std::uint8_t computed[16];
  crypto_onetimeauth_poly1305_final(&state, computed);
  secure_wipe(&state, sizeof state);
  // Whether the tag verifies is public: the caller acts on it, and a forger learns only that.
  verified_ = declassified(crypto_verify_16(computed, tag_.data())) == 0;
  secure_wipe(computed, sizeof computed);
  return verified_;
}

void AeadPieceOpener::decrypt(std::size_t offset, std::span<std::uint8_t> out) const {
  // Misuse is a bug: it would hand out unverified plaintext or run past the message.
  if (!verified_ || offset % kBlockBytes != 0 || offset > ciphertext_.size() ||
      out.size() > ciphertext_.size() - offset) {
    std::abort();
  }
  if (out.empty()) return;
  const std::uint64_t block = 1 + offset / kBlockBytes;
  if (block > UINT32_MAX) std::abort();
  crypto_stream_chacha20_ietf_xor_ic(out.data(), ciphertext_.data() + offset, out.size(),
                                     inner_nonce_, static_cast<std::uint32_t>(block), subkey_);
}

}  // namespace tindlebox
