// G on AVX2 (this file alone is compiled with -mavx2; it is called only after the CPU check).
// A block is 32 vectors of four words. A row of R is four vectors and P runs on all four
// quarter-rounds at once, the diagonal step after rotating the vectors' words. A column is two
// words of each row, so two neighbouring columns are taken together: eight vectors, one per
// row, each holding the two words of both columns; their diagonal step swaps words between
// vector pairs.
#if defined(__x86_64__)

#include <immintrin.h>

#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

inline __m256i rotr32(__m256i x) { return _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m256i rotr24(__m256i x) {
  const __m256i bytes = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10,  //
                                         3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
  return _mm256_shuffle_epi8(x, bytes);
}

inline __m256i rotr16(__m256i x) {
  const __m256i bytes = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9,  //
                                         2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
  return _mm256_shuffle_epi8(x, bytes);
}

inline __m256i rotr63(__m256i x) {
  return _mm256_xor_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
}

// a + b + 2 * low(a) * low(b) in each word.
inline __m256i mix(__m256i a, __m256i b) {
  const __m256i product = _mm256_mul_epu32(a, b);
  return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(product, product));
}

inline void quarter(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
  a = mix(a, b);
  d = rotr32(_mm256_xor_si256(d, a));
  c = mix(c, d);
  b = rotr24(_mm256_xor_si256(b, c));
  a = mix(a, b);
  d = rotr16(_mm256_xor_si256(d, a));
  c = mix(c, d);
  b = rotr63(_mm256_xor_si256(b, c));
}

// P over one row: a = words 0-3, b = 4-7, c = 8-11, d = 12-15.
inline void permute_row(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
  quarter(a, b, c, d);
  b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 3, 2, 1));
  c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
  d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(2, 1, 0, 3));
  quarter(a, b, c, d);
  b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(2, 1, 0, 3));
  c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
  d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(0, 3, 2, 1));
}

// P over two neighbouring columns at once. Each 128-bit half holds one column; within a half,
// a = words (0, 1), a2 = (2, 3), b = (4, 5), b2 = (6, 7) and so on of that column's sixteen.
inline void permute_column_pair(__m256i& a, __m256i& a2, __m256i& b, __m256i& b2, __m256i& c,
                                __m256i& c2, __m256i& d, __m256i& d2) {
  quarter(a, b, c, d);
  quarter(a2, b2, c2, d2);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  __m256i b_diagonal = _mm256_alignr_epi8(b2, b, 8);   // (5, 6)
  __m256i b2_diagonal = _mm256_alignr_epi8(b, b2, 8);  // (7, 4)
  __m256i d_diagonal = _mm256_alignr_epi8(d, d2, 8);   // (15, 12)
  __m256i d2_diagonal = _mm256_alignr_epi8(d2, d, 8);  // (13, 14)
  quarter(a, b_diagonal, c2, d_diagonal);
  quarter(a2, b2_diagonal, c, d2_diagonal);
  b = _mm256_alignr_epi8(b_diagonal, b2_diagonal, 8);
  b2 = _mm256_alignr_epi8(b2_diagonal, b_diagonal, 8);
  d = _mm256_alignr_epi8(d2_diagonal, d_diagonal, 8);
  d2 = _mm256_alignr_epi8(d_diagonal, d2_diagonal, 8);
}

template <bool kXor>
void compress(Block& next, const Block& x, const Block& y) {
  const auto* xv = reinterpret_cast<const __m256i*>(x.words);
  const auto* yv = reinterpret_cast<const __m256i*>(y.words);
  auto* nv = reinterpret_cast<__m256i*>(next.words);
  __m256i r[32];
  __m256i keep[32];
  for (int i = 0; i < 32; ++i) {
    r[i] = _mm256_xor_si256(_mm256_load_si256(xv + i), _mm256_load_si256(yv + i));
    keep[i] = kXor ? _mm256_xor_si256(r[i], _mm256_load_si256(nv + i)) : r[i];
  }
  for (int row = 0; row < 8; ++row) {
    permute_row(r[4 * row], r[4 * row + 1], r[4 * row + 2], r[4 * row + 3]);
  }
  // Vector 4 * row + pair holds words 2j, 2j + 1 of the columns j = 2 * pair and 2 * pair + 1.
  for (int pair = 0; pair < 4; ++pair) {
    permute_column_pair(r[pair], r[4 + pair], r[8 + pair], r[12 + pair], r[16 + pair],
                        r[20 + pair], r[24 + pair], r[28 + pair]);
  }
  for (int i = 0; i < 32; ++i) _mm256_store_si256(nv + i, _mm256_xor_si256(r[i], keep[i]));
}

}  // namespace

BlockFunctions avx2_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
