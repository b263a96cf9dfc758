#include "fuzz_support.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>

#include "crypto/aead.h"
#include "platform/secret.h"
#include "platform/test_seam.h"
#include "vault/file_format.h"
#include "vault/records_json.h"

namespace tindlebox::fuzz {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> pattern(std::uint8_t start) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(start + 3 * i);
  return out;
}

void put_le(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class StreamRandom : public test_seam::RandomSource {
 public:
  Result<void> fill(std::span<std::uint8_t> out) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::array<std::uint8_t, randombytes_SEEDBYTES> seed{};
    put_le(seed.data(), ++calls_, 8);
    randombytes_buf_deterministic(out.data(), out.size(), seed.data());
    return {};
  }

 private:
  std::mutex mutex_;
  std::uint64_t calls_ = 0;
};

}  // namespace

VaultHeader fixed_header() {
  VaultHeader header;
  header.hkdf_salt = pattern<32>(0x10);
  header.vault_id = pattern<16>(0xa0);
  header.kdf_salt = pattern<16>(0x50);
  header.wrapped_dek = pattern<48>(0x70);
  header.wrap_nonce = pattern<24>(0x30);
  header.kdf_params = KdfParams{8192, 1, 1};
  header.reserved = 0;
  return header;
}

std::vector<std::uint8_t> payload_of(std::span<const std::uint8_t> json) {
  std::vector<std::uint8_t> payload(8 + json.size());
  put_le(payload.data(), json.size(), 8);
  std::copy(json.begin(), json.end(), payload.begin() + 8);
  return payload;
}

std::vector<std::uint8_t> sealed_file(const VaultHeader& header,
                                      std::span<const std::uint8_t> plaintext) {
  const std::array<std::uint8_t, kHeaderBytes> header_bytes = encode_header(header);
  std::vector<std::uint8_t> file(kCiphertextOffset + plaintext.size() + kAeadTagBytes);
  std::copy(header_bytes.begin(), header_bytes.end(), file.begin());
  std::copy(kPayloadNonce.begin(), kPayloadNonce.end(), file.begin() + kHeaderBytes);
  put_le(file.data() + kHeaderBytes + kPayloadNonce.size(), plaintext.size() + kAeadTagBytes, 8);
  const std::span<std::uint8_t> out(file.data() + kCiphertextOffset,
                                    plaintext.size() + kAeadTagBytes);
  if (!aead_seal(out, plaintext, header_bytes, kPayloadNonce, kDek).ok()) std::abort();
  return file;
}

std::size_t split_words(std::string_view text, std::string* joined) {
  std::size_t words = 0;
  bool in_word = false;
  while (!text.empty()) {
    if (const std::size_t n = white_space_at(text, false)) {
      in_word = false;
      text.remove_prefix(n);
      continue;
    }
    if (!in_word) {
      if (joined != nullptr && words != 0) joined->push_back(' ');
      ++words;
      in_word = true;
    }
    if (joined != nullptr) joined->push_back(text.front());
    text.remove_prefix(1);
  }
  return words;
}

void use_deterministic_random() {
  if (sodium_init() < 0) std::abort();
  static StreamRandom source;
  test_seam::set_random_source(&source);
}

void check_json_round_trip(const VaultData& vault) {
  SecretBytes json;
  TB_FUZZ_CHECK(write_vault_json(vault, json).ok());
  TB_FUZZ_CHECK(json.size() == vault_json_size(vault));
  Result<VaultData> again =
      read_vault_json(std::span<const std::uint8_t>(json.data(), json.size()));
  TB_FUZZ_CHECK(again.ok());
  TB_FUZZ_CHECK(again.value() == vault);
}

void check_opened_vault(const VaultData& vault) {
  TB_FUZZ_CHECK(vault.schema == 1);
  TB_FUZZ_CHECK(vault.entries.size() <= kMaxEntries);
  check_json_round_trip(vault);
}

}  // namespace tindlebox::fuzz
