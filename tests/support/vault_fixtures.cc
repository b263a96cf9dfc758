/*
 * Builds vault test data and turns it into file bytes without calling the library's own sealing
 * code. Records join a random header and key to form an open vault, or libsodium seals a plaintext
 * under that header and key into a file with header, nonce, length and ciphertext at offsets 0,
 * 160, 184 and 192. The layout is written out here a second time, so a change of the file format
 * has to be made here too.
 */
#include "support/vault_fixtures.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytes/hex.h"

namespace tindlebox::testing {
namespace {

constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kNonceBytes = 24;

// Writes the lowest byte first and drops what does not fit: 65552 (0x10010) in 8 bytes becomes 10
// 00 01 00 00 00 00 00. `bytes` may be 8 at most, since shifting a 64-bit value by 64 is
// undefined.
void put_le(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::size_t N>
std::array<std::uint8_t, N> random_array() {
  std::array<std::uint8_t, N> out{};
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string base64_of(std::span<const std::uint8_t> bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  // The length from libsodium counts the closing NUL, which sodium_bin2base64 also writes, so the
  // string is cut at the NUL afterwards: 24 bytes need a buffer of 33 and give 32 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), kVariant);
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace

HeaderAndDek random_header_and_dek() {
  if (sodium_init() < 0) std::abort();
  HeaderAndDek out;
  out.header.hkdf_salt = random_array<32>();
  out.header.vault_id = random_array<16>();
  out.header.kdf_salt = random_array<16>();
  out.header.wrapped_dek = random_array<48>();
  out.header.wrap_nonce = random_array<24>();
  out.header.kdf_params = kCheapKdfParams;
  out.header.reserved = 0;
  randombytes_buf(out.dek.data(), out.dek.size());
  return out;
}

OpenVault make_open_vault(VaultData vault) {
  HeaderAndDek keys = random_header_and_dek();
  OpenVault open_vault;
  open_vault.records = std::move(vault);
  open_vault.dek = keys.dek;
  open_vault.header = keys.header;
  return open_vault;
}

VaultData empty_vault_data(std::uint64_t now) {
  VaultData vault;
  vault.schema = 1;
  vault.created_at = now;
  vault.updated_at = now;
  return vault;
}

Entry make_test_entry(std::size_t index, std::size_t phrase_bytes) {
  std::array<std::uint8_t, 16> id{};
  put_le(id.data(), index, 8);
  // The index fills bytes 0 to 7 only, so this marker does not overwrite it: index 1 gives 01,
  // fourteen zero bytes, then e1.
  id[15] = 0xe1;
  std::array<std::uint8_t, kNonceBytes> nonce{};
  put_le(nonce.data(), index * 0x9e3779b97f4a7c15ull, 8);
  std::vector<std::uint8_t> ciphertext(phrase_bytes + kTagBytes);
  for (std::size_t i = 0; i < ciphertext.size(); ++i) {
    ciphertext[i] = static_cast<std::uint8_t>((index * 31 + i * 7) & 0xFF);
  }
  Entry entry;
  entry.id = hex_lower(id);
  entry.name = "Wallet " + std::to_string(index);
  entry.chain_id = "bitcoin";
  entry.word_count = 24;
  entry.language = "english";
  entry.created_at = 1700000000 + index;
  entry.last_verified_at = entry.created_at;
  entry.phrase_nonce = base64_of(nonce);
  entry.phrase_ciphertext = base64_of(ciphertext);
  return entry;
}

VaultData vault_data_filling(std::size_t bucket) {
  VaultData vault = empty_vault_data();
  // A 65536-byte bucket gives 65536 * 9 / 10 / 700 = 84 entries in integer arithmetic. A bucket
  // too small for one entry gives none.
  const std::size_t count = std::min(bucket * 9 / 10 / 700, kMaxEntries);
  vault.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) vault.entries.push_back(make_test_entry(i, 330));
  return vault;
}

std::array<std::uint8_t, 160> layout_header_bytes(const VaultHeader& header) {
  std::array<std::uint8_t, 160> out{};
  std::memcpy(out.data() + 0, "TINDLB01", 8);
  put_le(out.data() + 8, 1, 2);
  put_le(out.data() + 10, header.reserved, 2);
  put_le(out.data() + 12, header.kdf_params.memory_kib, 4);
  put_le(out.data() + 16, header.kdf_params.iterations, 4);
  put_le(out.data() + 20, header.kdf_params.parallelism, 4);
  std::memcpy(out.data() + 24, header.vault_id.data(), 16);
  std::memcpy(out.data() + 40, header.kdf_salt.data(), 16);
  std::memcpy(out.data() + 56, header.hkdf_salt.data(), 32);
  std::memcpy(out.data() + 88, header.wrap_nonce.data(), 24);
  std::memcpy(out.data() + 112, header.wrapped_dek.data(), 48);
  return out;
}

std::vector<std::uint8_t> payload_plaintext_with_length(std::uint64_t length_field,
                                                        std::string_view json,
                                                        std::size_t padding) {
  std::vector<std::uint8_t> out(8 + json.size() + padding);
  // Written as given, so it may disagree with the size of `json`; that is how tests build payloads
  // with a false length.
  put_le(out.data(), length_field, 8);
  std::memcpy(out.data() + 8, json.data(), json.size());
  randombytes_buf(out.data() + 8 + json.size(), padding);
  return out;
}

std::vector<std::uint8_t> payload_plaintext(std::string_view json, std::size_t padding) {
  return payload_plaintext_with_length(json.size(), json, padding);
}

std::vector<std::uint8_t> seal_plaintext(const VaultHeader& header,
                                         std::span<const std::uint8_t, 32> dek,
                                         std::span<const std::uint8_t> plaintext) {
  if (sodium_init() < 0) std::abort();
  const std::array<std::uint8_t, 160> header_bytes = layout_header_bytes(header);
  const std::size_t ciphertext_length = plaintext.size() + kTagBytes;
  std::vector<std::uint8_t> file(192 + ciphertext_length);
  std::memcpy(file.data(), header_bytes.data(), header_bytes.size());
  randombytes_buf(file.data() + 160, kNonceBytes);
  // The length counts the tag: 65536 bytes of plaintext give 65552. It lies outside the associated
  // data, as does the nonce.
  put_le(file.data() + 184, ciphertext_length, 8);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(
          file.data() + 192, &written, plaintext.data(), plaintext.size(), header_bytes.data(),
          header_bytes.size(), nullptr, file.data() + 160, dek.data()) != 0) {
    std::abort();
  }
  return file;
}

std::optional<std::vector<std::uint8_t>> open_file_plaintext(
    std::span<const std::uint8_t> file, std::span<const std::uint8_t, 32> dek) {
  if (sodium_init() < 0) std::abort();
  // 208 bytes is the shortest file, that of an empty plaintext; without this check the subtraction
  // below would wrap.
  if (file.size() < 192 + kTagBytes) return std::nullopt;
  std::vector<std::uint8_t> plaintext(file.size() - 192 - kTagBytes);
  unsigned long long written = 0;
  // The length field at 184 is not read; whatever follows from byte 192 is taken as ciphertext and
  // tag. The file's own first 160 bytes are the associated data, so a changed header fails here
  // too.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), &written, nullptr,
                                                 file.data() + 192, file.size() - 192, file.data(),
                                                 160, file.data() + 160, dek.data()) != 0) {
    return std::nullopt;
  }
  return plaintext;
}

}  // namespace tindlebox::testing
