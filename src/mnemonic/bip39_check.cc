// Decodes the words into their 11-bit indices, packed big-endian: entropy first, then
// word_count / 3 checksum bits. Both the packed bits and the digest are secrets and live in
// wiping arrays.
#include "mnemonic/bip39_check.h"

#include <cstdint>
#include <cstdlib>

#include "base/masks.h"
#include "crypto/sha256.h"
#include "mnemonic/word_lookup.h"
#include "platform/declassify.h"
#include "platform/secret.h"
#include "platform/wipe.h"

namespace tindlebox::bip39 {
namespace {

constexpr std::size_t kMaxWords = 24;
constexpr std::size_t kMaxPackedBytes = (kMaxWords * 11 + 7) / 8;  // 33

}  // namespace

bool passes_check(const WordList& list, const NormalizedPhrase& phrase) {
  const std::size_t word_count = phrase.word_count;
  if (word_count < 12 || word_count > kMaxWords || word_count % 3 != 0 ||
      phrase.words.size() != word_count) {
    std::abort();
  }
  // Public already: which kind of bytes the phrase has.
  if (phrase.ascii ? !has_ascii_word(list) : !has_non_ascii_word(list)) return false;

  WordIndex indices[kMaxWords];
  const std::span<WordIndex> found(indices, word_count);
  find_in_constant_time(list, phrase.words, found);
  SecretArray<kMaxPackedBytes> packed;
  std::uint64_t all_found = 1;
  std::size_t bit = 0;
  for (const WordIndex& index : found) {
    all_found &= index.found;
    for (int b = 10; b >= 0; --b, ++bit) {
      const auto set = static_cast<std::uint8_t>((index.index >> b) & 1u);
      packed[bit / 8] = static_cast<std::uint8_t>(packed[bit / 8] | (set << (7 - bit % 8)));
    }
  }

  const std::size_t checksum_bits = word_count / 3;
  const std::size_t entropy_bytes = (word_count * 11 - checksum_bits) / 8;
  SecretArray<kSha256Bytes> digest;
  sha256(digest.span(), {std::span<const std::uint8_t>(packed.data(), entropy_bytes)});
  secure_wipe(indices, sizeof indices);
  const auto shift = static_cast<unsigned>(8 - checksum_bits);
  const std::uint64_t checksum_ok =
      masks::equal(digest[0] >> shift, packed[entropy_bytes] >> shift);
  // The verdict is the operation's result: whether the phrase is valid in this list.
  return declassified(all_found & checksum_ok) == 1;
}

}  // namespace tindlebox::bip39
