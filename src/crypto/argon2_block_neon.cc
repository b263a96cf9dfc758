// G on NEON (always present on aarch64). A block is 64 vectors of two words; P's sixteen words
// of a row or a column are eight vectors: a = words (0, 1), a2 = (2, 3), b = (4, 5) and so on.
// The column step works on the vectors as they are; the diagonal step pairs words of
// neighbouring vectors with EXT.
#if defined(__aarch64__)

#include <arm_neon.h>

#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

inline uint64x2_t rotr32(uint64x2_t x) {
  return vreinterpretq_u64_u32(vrev64q_u32(vreinterpretq_u32_u64(x)));
}

inline uint64x2_t rotr24(uint64x2_t x) {
  static const std::uint8_t kBytes[16] = {3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10};
  return vreinterpretq_u64_u8(vqtbl1q_u8(vreinterpretq_u8_u64(x), vld1q_u8(kBytes)));
}

inline uint64x2_t rotr16(uint64x2_t x) {
  static const std::uint8_t kBytes[16] = {2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9};
  return vreinterpretq_u64_u8(vqtbl1q_u8(vreinterpretq_u8_u64(x), vld1q_u8(kBytes)));
}

inline uint64x2_t rotr63(uint64x2_t x) { return vsriq_n_u64(vshlq_n_u64(x, 1), x, 63); }

// a + b + 2 * low(a) * low(b) in each word.
inline uint64x2_t mix(uint64x2_t a, uint64x2_t b) {
  const uint64x2_t product = vmull_u32(vmovn_u64(a), vmovn_u64(b));
  return vaddq_u64(vaddq_u64(a, b), vaddq_u64(product, product));
}

inline void quarter(uint64x2_t& a, uint64x2_t& b, uint64x2_t& c, uint64x2_t& d) {
  a = mix(a, b);
  d = rotr32(veorq_u64(d, a));
  c = mix(c, d);
  b = rotr24(veorq_u64(b, c));
  a = mix(a, b);
  d = rotr16(veorq_u64(d, a));
  c = mix(c, d);
  b = rotr63(veorq_u64(b, c));
}

inline void permute(uint64x2_t& a, uint64x2_t& a2, uint64x2_t& b, uint64x2_t& b2, uint64x2_t& c,
                    uint64x2_t& c2, uint64x2_t& d, uint64x2_t& d2) {
  quarter(a, b, c, d);
  quarter(a2, b2, c2, d2);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  uint64x2_t b_diagonal = vextq_u64(b, b2, 1);   // (5, 6)
  uint64x2_t b2_diagonal = vextq_u64(b2, b, 1);  // (7, 4)
  uint64x2_t d_diagonal = vextq_u64(d2, d, 1);   // (15, 12)
  uint64x2_t d2_diagonal = vextq_u64(d, d2, 1);  // (13, 14)
  quarter(a, b_diagonal, c2, d_diagonal);
  quarter(a2, b2_diagonal, c, d2_diagonal);
  b = vextq_u64(b2_diagonal, b_diagonal, 1);
  b2 = vextq_u64(b_diagonal, b2_diagonal, 1);
  d = vextq_u64(d_diagonal, d2_diagonal, 1);
  d2 = vextq_u64(d2_diagonal, d_diagonal, 1);
}

template <bool kXor>
void compress(Block& next, const Block& x, const Block& y) {
  uint64x2_t r[64];
  uint64x2_t keep[64];
  for (int i = 0; i < 64; ++i) {
    r[i] = veorq_u64(vld1q_u64(x.words + 2 * i), vld1q_u64(y.words + 2 * i));
    keep[i] = kXor ? veorq_u64(r[i], vld1q_u64(next.words + 2 * i)) : r[i];
  }
  // Row i: vectors 8i .. 8i + 7.
  for (int row = 0; row < 8; ++row) {
    uint64x2_t* v = r + 8 * row;
    permute(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
  // Column j: vector j of each row.
  for (int column = 0; column < 8; ++column) {
    uint64x2_t* v = r + column;
    permute(v[0], v[8], v[16], v[24], v[32], v[40], v[48], v[56]);
  }
  for (int i = 0; i < 64; ++i) vst1q_u64(next.words + 2 * i, veorq_u64(r[i], keep[i]));
}

}  // namespace

BlockFunctions neon_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2

#endif  // __aarch64__
