// Decodes the words into their 11-bit indices, packed big-endian: entropy first, then
// word_count / 3 checksum bits. Both the packed bits and the digest are secrets and live in
// wiping arrays.
#include "mnemonic/bip39_check.h"

#include <cstdint>
#include <cstdlib>

#include "crypto/sha256.h"
#include "platform/secret.h"

namespace tindlebox::bip39 {
namespace {

constexpr std::size_t kMaxWords = 24;
constexpr std::size_t kMaxPackedBytes = (kMaxWords * 11 + 7) / 8;  // 33

}  // namespace

bool passes_check(const WordList& list, std::string_view phrase, std::size_t word_count) {
  if (word_count < 12 || word_count > kMaxWords || word_count % 3 != 0) std::abort();

  SecretArray<kMaxPackedBytes> packed;
  std::size_t bit = 0;
  std::size_t start = 0;
  for (std::size_t w = 0; w < word_count; ++w) {
    const std::size_t end = w + 1 == word_count ? phrase.size() : phrase.find(' ', start);
    if (end == std::string_view::npos) std::abort();
    const std::optional<std::uint16_t> index = list.find(phrase.substr(start, end - start));
    if (!index) return false;
    for (int b = 10; b >= 0; --b, ++bit) {
      const auto set = static_cast<std::uint8_t>((*index >> b) & 1u);
      packed[bit / 8] = static_cast<std::uint8_t>(packed[bit / 8] | (set << (7 - bit % 8)));
    }
    start = end + 1;
  }

  const std::size_t checksum_bits = word_count / 3;
  const std::size_t entropy_bytes = (word_count * 11 - checksum_bits) / 8;
  SecretArray<kSha256Bytes> digest;
  sha256(digest.span(), {std::span<const std::uint8_t>(packed.data(), entropy_bytes)});
  const auto shift = static_cast<unsigned>(8 - checksum_bits);
  return (digest[0] >> shift) == (packed[entropy_bytes] >> shift);
}

}  // namespace tindlebox::bip39
