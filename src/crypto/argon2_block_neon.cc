// G on NEON (always present on aarch64). A block is 64 vectors of two words; P's sixteen words
// of a row or a column are eight vectors, words (0, 1), (2, 3) ... (14, 15). The column step
// of P works on the vectors as they are, the diagonal step pairs words of neighbouring vectors
// with EXT; two rows or two columns go at once so that four dependency chains interleave.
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

// The quarter-round on N independent sets of vectors, step by step across the sets, so that
// their dependency chains overlap.
template <int N>
inline void quarter(uint64x2_t* const (&a)[N], uint64x2_t* const (&b)[N], uint64x2_t* const (&c)[N],
                    uint64x2_t* const (&d)[N]) {
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr32(veorq_u64(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr24(veorq_u64(*b[k], *c[k]));
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr16(veorq_u64(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr63(veorq_u64(*b[k], *c[k]));
}

// P over two rows or two columns at once: `first[stride * i]` (i = 0 .. 7) are the vectors of
// the one, `second[stride * i]` those of the other, in word order (0, 1), (2, 3) ... (14, 15).
inline void permute_two(uint64x2_t* first, uint64x2_t* second, int stride) {
  constexpr int kSets = 4;
  uint64x2_t* const v[2] = {first, second};
  uint64x2_t* a[kSets];
  uint64x2_t* b[kSets];
  uint64x2_t* c[kSets];
  uint64x2_t* d[kSets];
  for (int p = 0; p < 2; ++p) {
    a[2 * p] = v[p];  // words (0, 1) with (4, 5), (8, 9), (12, 13)
    b[2 * p] = v[p] + 2 * stride;
    c[2 * p] = v[p] + 4 * stride;
    d[2 * p] = v[p] + 6 * stride;
    a[2 * p + 1] = v[p] + stride;  // words (2, 3) with (6, 7), (10, 11), (14, 15)
    b[2 * p + 1] = v[p] + 3 * stride;
    c[2 * p + 1] = v[p] + 5 * stride;
    d[2 * p + 1] = v[p] + 7 * stride;
  }
  quarter(a, b, c, d);

  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  uint64x2_t shifted_b[kSets];
  uint64x2_t shifted_d[kSets];
  uint64x2_t* diagonal_b[kSets];
  uint64x2_t* diagonal_c[kSets];
  uint64x2_t* diagonal_d[kSets];
  for (int p = 0; p < 2; ++p) {
    shifted_b[2 * p] = vextq_u64(*b[2 * p], *b[2 * p + 1], 1);      // (5, 6)
    shifted_b[2 * p + 1] = vextq_u64(*b[2 * p + 1], *b[2 * p], 1);  // (7, 4)
    shifted_d[2 * p] = vextq_u64(*d[2 * p + 1], *d[2 * p], 1);      // (15, 12)
    shifted_d[2 * p + 1] = vextq_u64(*d[2 * p], *d[2 * p + 1], 1);  // (13, 14)
    diagonal_b[2 * p] = &shifted_b[2 * p];
    diagonal_b[2 * p + 1] = &shifted_b[2 * p + 1];
    diagonal_c[2 * p] = c[2 * p + 1];  // (10, 11)
    diagonal_c[2 * p + 1] = c[2 * p];  // (8, 9)
    diagonal_d[2 * p] = &shifted_d[2 * p];
    diagonal_d[2 * p + 1] = &shifted_d[2 * p + 1];
  }
  quarter(a, diagonal_b, diagonal_c, diagonal_d);
  for (int p = 0; p < 2; ++p) {
    *b[2 * p] = vextq_u64(shifted_b[2 * p + 1], shifted_b[2 * p], 1);      // (4, 5)
    *b[2 * p + 1] = vextq_u64(shifted_b[2 * p], shifted_b[2 * p + 1], 1);  // (6, 7)
    *d[2 * p] = vextq_u64(shifted_d[2 * p], shifted_d[2 * p + 1], 1);      // (12, 13)
    *d[2 * p + 1] = vextq_u64(shifted_d[2 * p + 1], shifted_d[2 * p], 1);  // (14, 15)
  }
}

template <bool kXor>
void compress(Block& next, const Block& x, const Block& y) {
  uint64x2_t r[64];
  uint64x2_t keep[64];
  for (int i = 0; i < 64; ++i) {
    r[i] = veorq_u64(vld1q_u64(x.words + 2 * i), vld1q_u64(y.words + 2 * i));
    keep[i] = kXor ? veorq_u64(r[i], vld1q_u64(next.words + 2 * i)) : r[i];
  }
  // Row i is vectors 8i .. 8i + 7; column j is vector j of each row.
  for (int row = 0; row < 8; row += 2) permute_two(r + 8 * row, r + 8 * row + 8, 1);
  for (int column = 0; column < 8; column += 2) permute_two(r + column, r + column + 1, 8);
  for (int i = 0; i < 64; ++i) vst1q_u64(next.words + 2 * i, veorq_u64(r[i], keep[i]));
}

}  // namespace

BlockFunctions neon_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2

#endif  // __aarch64__
