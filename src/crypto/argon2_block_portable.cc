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
// (two words of each row) with stride 16. The words are worked on as local values.
inline void permute(std::uint64_t* base, std::size_t stride) {
  std::uint64_t v[16];
  for (std::size_t k = 0; k < 16; ++k) v[k] = base[(k / 2) * stride + k % 2];
  quarter(v[0], v[4], v[8], v[12]);
  quarter(v[1], v[5], v[9], v[13]);
  quarter(v[2], v[6], v[10], v[14]);
  quarter(v[3], v[7], v[11], v[15]);
  quarter(v[0], v[5], v[10], v[15]);
  quarter(v[1], v[6], v[11], v[12]);
  quarter(v[2], v[7], v[8], v[13]);
  quarter(v[3], v[4], v[9], v[14]);
  for (std::size_t k = 0; k < 16; ++k) base[(k / 2) * stride + k % 2] = v[k];
}

// next = G(x, y), or next ^= G(x, y) when `into_next`: one body for both (the choice only
// decides what is kept for the final XOR), so the code is there once.
TB_ARGON2_ONE_BODY void compress_into(Block& next, const Block& x, const Block& y, bool into_next,
                                      const FirstWordHook* hook) {
  Block r = x;
  for (std::size_t i = 0; i < kBlockWords; ++i) r.words[i] ^= y.words[i];
  Block keep = r;
  if (into_next) {
    for (std::size_t i = 0; i < kBlockWords; ++i) keep.words[i] ^= next.words[i];
  }
  // Rows: words 16i .. 16i + 15 in order.
  for (std::size_t row = 0; row < 8; ++row) permute(&r.words[16 * row], 2);
  // Columns: the word pairs 2j, 2j + 1 of each row. Column 0 holds the result's first word.
  permute(&r.words[0], 16);
  if (hook != nullptr) hook->call(hook->context, r.words[0] ^ keep.words[0]);
  for (std::size_t column = 1; column < 8; ++column) permute(&r.words[2 * column], 16);
  for (std::size_t i = 0; i < kBlockWords; ++i) next.words[i] = r.words[i] ^ keep.words[i];
}

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  compress_into(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  compress_into(next, x, y, true, hook);
}

}  // namespace

BlockFunctions portable_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2
