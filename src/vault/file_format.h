// The vault file: a 160-byte header in the clear (authenticated), a fresh payload nonce, the
// ciphertext length, and the XChaCha20-Poly1305 ciphertext of the padded payload (JSON behind
// an 8-byte length, padded with random bytes to one of six buckets from 64 KiB to 64 MiB).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "vault/open_vault.h"
#include "vault/records.h"

namespace tindlebox {

inline constexpr std::size_t kHeaderPrefixBytes = 88;
inline constexpr std::size_t kHeaderBytes = 160;
inline constexpr std::size_t kCiphertextOffset = 192;
inline constexpr std::size_t kMinFileBytes = 208;
inline constexpr std::size_t kMaxFileBytes = 67109072;
inline constexpr std::array<std::size_t, 6> kPaddingBuckets = {65536,   262144,   1048576,
                                                               4194304, 16777216, 67108864};

// The 88 bytes ahead of wrap_nonce: authenticated by the DEK wrap.
std::array<std::uint8_t, kHeaderPrefixBytes> encode_header_prefix(const VaultHeader& header);
// All 160 header bytes: the associated data of the payload.
std::array<std::uint8_t, kHeaderBytes> encode_header(const VaultHeader& header);

struct SealedFile {
  VaultHeader header;
  std::array<std::uint8_t, 24> payload_nonce{};
  std::span<const std::uint8_t> ciphertext;  // inside the caller's file bytes
};

// Reads and checks a file without any key: InvalidFormat or UnsupportedVersion.
Result<SealedFile> parse_vault_file(std::span<const std::uint8_t> file);
// The same from the file's first kCiphertextOffset bytes (all of it when shorter) and its size,
// with the ciphertext left empty: the header of a file that is not read whole.
Result<SealedFile> parse_vault_start(std::span<const std::uint8_t> start, std::uint64_t file_size);

// Decrypts and reads the payload: Tampered when authentication fails, InvalidFormat for a
// payload that authenticates but breaks the payload rules, Internal if memory runs out.
// With a `sink`, the entries go to it one by one (read_vault_json), only after the whole
// ciphertext has been authenticated.
Result<VaultData> open_payload(const SealedFile& sealed, std::span<const std::uint8_t, 32> dek,
                               const EntrySink* sink = nullptr);

// New file bytes for `open_vault` (same header, new nonce and padding): Internal,
// InvalidInput ("Vault ist für dieses Format zu gross"), RandomUnavailable or CryptoFailure.
// Changes nothing in `open_vault`.
Result<std::vector<std::uint8_t>> seal_vault(const OpenVault& open_vault);

}  // namespace tindlebox
