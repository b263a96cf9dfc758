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

// Opens a sealed message (ciphertext then tag, as aead_open takes it) a piece at a time, so a
// large plaintext never has to exist whole: verify() checks the tag over all of the ciphertext,
// and only after it succeeded does decrypt() turn a range of it into plaintext. The result is
// the same as aead_open's. Holds a key derived from the caller's key and wipes it.
class AeadPieceOpener {
 public:
  // Ranges passed to decrypt() start at multiples of this many bytes.
  static constexpr std::size_t kBlockBytes = 64;

  // `sealed` must stay valid as long as the opener; it is at least the tag long.
  AeadPieceOpener(std::span<const std::uint8_t> sealed,
                  std::span<const std::uint8_t> associated_data,
                  std::span<const std::uint8_t, kAeadNonceBytes> nonce,
                  std::span<const std::uint8_t, kAeadKeyBytes> key);
  ~AeadPieceOpener();
  AeadPieceOpener(const AeadPieceOpener&) = delete;
  AeadPieceOpener& operator=(const AeadPieceOpener&) = delete;

  std::size_t plaintext_size() const { return ciphertext_.size(); }

  // Whether the tag verifies; false also for a message shorter than the tag.
  bool verify();

  // Decrypts plaintext bytes [offset, offset + out.size()) into `out`. Only after verify()
  // returned true; `offset` a multiple of kBlockBytes; the range inside the plaintext.
  void decrypt(std::size_t offset, std::span<std::uint8_t> out) const;

 private:
  std::span<const std::uint8_t> ciphertext_;
  std::span<const std::uint8_t> tag_;
  std::span<const std::uint8_t> associated_data_;
  std::uint8_t subkey_[kAeadKeyBytes] = {};
  std::uint8_t inner_nonce_[12] = {};
  bool usable_ = false;
  bool verified_ = false;
};

}  // namespace tindlebox
