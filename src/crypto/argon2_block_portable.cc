// G in plain 64-bit C++: the permutation P over the rows of R = X ^ Y, then over its columns,
// and the result XORed with R.
#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

inline std::uint64_t rotr(std::uint64_t x, unsigned n) { return (x >> n) | (x << (64 - n)); }

// BLAKE2b's addition with the product of the low halves added twice.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  return a + b + 2 * (a & 0xFFFFFFFFu) * (b & 0xFFFFFFFFu);
}

inline void quarter(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
  a = mix(a, b);
  d = rotr(d ^ a, 32);
  c = mix(c, d);
  b = rotr(b ^ c, 24);
  a = mix(a, b);
  d = rotr(d ^ a, 16);
  c = mix(c, d);
  b = rotr(b ^ c, 63);
}

// P over 16 words, word k at base[(k / 2) * stride + k % 2]: a row with stride 2, a column
// (two words of each row) with stride 16.
inline void permute(std::uint64_t* base, std::size_t stride) {
  auto at = [&](int k) -> std::uint64_t& { return base[(k / 2) * stride + k % 2]; };
  quarter(at(0), at(4), at(8), at(12));
  quarter(at(1), at(5), at(9), at(13));
  quarter(at(2), at(6), at(10), at(14));
  quarter(at(3), at(7), at(11), at(15));
  quarter(at(0), at(5), at(10), at(15));
  quarter(at(1), at(6), at(11), at(12));
  quarter(at(2), at(7), at(8), at(13));
  quarter(at(3), at(4), at(9), at(14));
}

template <bool kXor>
void compress(Block& next, const Block& x, const Block& y) {
  Block r;
  Block keep;
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    r.words[i] = x.words[i] ^ y.words[i];
    keep.words[i] = kXor ? r.words[i] ^ next.words[i] : r.words[i];
  }
  // Rows: words 16i .. 16i + 15 in order.
  for (std::size_t row = 0; row < 8; ++row) permute(&r.words[16 * row], 2);
  // Columns: the word pairs 2j, 2j + 1 of each row.
  for (std::size_t column = 0; column < 8; ++column) permute(&r.words[2 * column], 16);
  for (std::size_t i = 0; i < kBlockWords; ++i) next.words[i] = r.words[i] ^ keep.words[i];
}

}  // namespace

BlockFunctions portable_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2
