// Vault test material shared by the vault, entries and lifecycle tests: a random header and
// data key, entries of a plausible shape, and vault files sealed from an arbitrary plaintext
// (payloads the library's own writer never produces), encoded by the file layout directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"
#include "vault/open_vault.h"
#include "vault/records.h"

namespace tindlebox::testing {

// Valid and cheap Argon2id cost, for tests where the cost is not the point.
inline constexpr KdfParams kCheapKdfParams{8192, 1, 1};

struct HeaderAndDek {
  VaultHeader header;
  Key32 dek;
};

// Fixture randomness comes from libsodium, not fill_random, so it keeps working while a test
// has replaced the random source.
// Random salts, vault id, wrap nonce and wrapped_dek (random bytes, not a real wrap of the
// DEK), kCheapKdfParams, reserved 0; and a random DEK.
HeaderAndDek random_header_and_dek();

// An OpenVault over a random header and DEK holding `vault`.
OpenVault make_open_vault(VaultData vault);

// A new vault's data: schema 1, both time stamps `now`, no entries.
VaultData empty_vault_data(std::uint64_t now = 1700000000);

// An entry shaped like a stored one: 32-hex id derived from `index`, a name, chain and
// language, and base64 nonce and ciphertext; the ciphertext stands for a phrase of
// `phrase_bytes` bytes (plus the 16-byte tag). Deterministic for a given index.
Entry make_test_entry(std::size_t index, std::size_t phrase_bytes = 120);

// The 160 header bytes of `header`, laid out field by field by the test itself.
// Entries of about 700 JSON bytes each (phrases of 330 bytes), as many as fill about 90 % of
// `bucket` and at most the 100000 a payload may hold: a vault that seals into that bucket.
VaultData vault_data_filling(std::size_t bucket);

std::array<std::uint8_t, 160> layout_header_bytes(const VaultHeader& header);

// A padded payload: `length_field` as 8 bytes little-endian, `json`, then `padding` random
// bytes. The first form writes the true length of `json`.
std::vector<std::uint8_t> payload_plaintext(std::string_view json, std::size_t padding = 0);
std::vector<std::uint8_t> payload_plaintext_with_length(std::uint64_t length_field,
                                                        std::string_view json,
                                                        std::size_t padding = 0);

// A complete vault file: the header bytes, a random payload nonce, the ciphertext length, and
// `plaintext` sealed with XChaCha20-Poly1305 under `dek` with the header bytes as associated
// data. Any plaintext length is accepted, bucket size or not.
std::vector<std::uint8_t> seal_plaintext(const VaultHeader& header,
                                         std::span<const std::uint8_t, 32> dek,
                                         std::span<const std::uint8_t> plaintext);

// Decrypts the ciphertext of a file made by seal_vault or seal_plaintext (header bytes as
// associated data); nullopt if the file is too short or does not authenticate.
std::optional<std::vector<std::uint8_t>> open_file_plaintext(std::span<const std::uint8_t> file,
                                                             std::span<const std::uint8_t, 32> dek);

}  // namespace tindlebox::testing
