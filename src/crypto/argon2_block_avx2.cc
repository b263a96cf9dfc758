// G on AVX2 (this file alone is compiled with -mavx2; it is called only after the CPU check).
// A block is 32 vectors of four words. P works on four rows, then on four columns at a time,
// the quarter-rounds of all of them interleaved so the core always has independent work.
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

// The quarter-round on N independent sets of vectors, step by step across the sets, so that
// their dependency chains overlap: one chain alone leaves most of the core idle.
template <int N>
inline void quarter(__m256i* const (&a)[N], __m256i* const (&b)[N], __m256i* const (&c)[N],
                    __m256i* const (&d)[N]) {
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr32(_mm256_xor_si256(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr24(_mm256_xor_si256(*b[k], *c[k]));
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr16(_mm256_xor_si256(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr63(_mm256_xor_si256(*b[k], *c[k]));
}

// P over four rows at once. A row is four vectors: a = words 0-3, b = 4-7, c = 8-11,
// d = 12-15, so the column step is one quarter-round; for the diagonal step the words of b,
// c and d are rotated by one, two and three places, and back after it.
inline void permute_four_rows(__m256i* r) {
  constexpr int kRows = 4;
  __m256i* a[kRows];
  __m256i* b[kRows];
  __m256i* c[kRows];
  __m256i* d[kRows];
  for (int k = 0; k < kRows; ++k) {
    a[k] = r + 4 * k;
    b[k] = a[k] + 1;
    c[k] = a[k] + 2;
    d[k] = a[k] + 3;
  }
  quarter(a, b, c, d);
  for (int k = 0; k < kRows; ++k) {
    *b[k] = _mm256_permute4x64_epi64(*b[k], _MM_SHUFFLE(0, 3, 2, 1));
    *c[k] = _mm256_permute4x64_epi64(*c[k], _MM_SHUFFLE(1, 0, 3, 2));
    *d[k] = _mm256_permute4x64_epi64(*d[k], _MM_SHUFFLE(2, 1, 0, 3));
  }
  quarter(a, b, c, d);
  for (int k = 0; k < kRows; ++k) {
    *b[k] = _mm256_permute4x64_epi64(*b[k], _MM_SHUFFLE(2, 1, 0, 3));
    *c[k] = _mm256_permute4x64_epi64(*c[k], _MM_SHUFFLE(1, 0, 3, 2));
    *d[k] = _mm256_permute4x64_epi64(*d[k], _MM_SHUFFLE(0, 3, 2, 1));
  }
}

// P over four neighbouring columns at once, two per vector. Vector r[p + 4 * k] holds words
// 2k, 2k + 1 of column 2p in its low half and of column 2p + 1 in its high half, so within each
// half the eight vectors r[p], r[p + 4], ... r[p + 28] are a column's words (0, 1), (2, 3), ...
// (14, 15). The column step pairs them as they are; the diagonal step needs b and d with their
// words shifted across a vector pair, which alignr does.
inline void permute_four_columns(__m256i* r) {
  constexpr int kSets = 4;  // two column pairs, two quarter-round sets each
  __m256i* a[kSets];
  __m256i* b[kSets];
  __m256i* c[kSets];
  __m256i* d[kSets];
  for (int p = 0; p < 2; ++p) {
    __m256i* v = r + p;
    a[2 * p] = v;  // words (0, 1) with (4, 5), (8, 9), (12, 13)
    b[2 * p] = v + 8;
    c[2 * p] = v + 16;
    d[2 * p] = v + 24;
    a[2 * p + 1] = v + 4;  // words (2, 3) with (6, 7), (10, 11), (14, 15)
    b[2 * p + 1] = v + 12;
    c[2 * p + 1] = v + 20;
    d[2 * p + 1] = v + 28;
  }
  quarter(a, b, c, d);

  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  __m256i shifted_b[kSets];
  __m256i shifted_d[kSets];
  __m256i* diagonal_b[kSets];
  __m256i* diagonal_c[kSets];
  __m256i* diagonal_d[kSets];
  for (int p = 0; p < 2; ++p) {
    __m256i* v = r + p;
    shifted_b[2 * p] = _mm256_alignr_epi8(v[12], v[8], 8);       // (5, 6)
    shifted_b[2 * p + 1] = _mm256_alignr_epi8(v[8], v[12], 8);   // (7, 4)
    shifted_d[2 * p] = _mm256_alignr_epi8(v[24], v[28], 8);      // (15, 12)
    shifted_d[2 * p + 1] = _mm256_alignr_epi8(v[28], v[24], 8);  // (13, 14)
    diagonal_b[2 * p] = &shifted_b[2 * p];
    diagonal_b[2 * p + 1] = &shifted_b[2 * p + 1];
    diagonal_c[2 * p] = v + 20;      // (10, 11)
    diagonal_c[2 * p + 1] = v + 16;  // (8, 9)
    diagonal_d[2 * p] = &shifted_d[2 * p];
    diagonal_d[2 * p + 1] = &shifted_d[2 * p + 1];
  }
  quarter(a, diagonal_b, diagonal_c, diagonal_d);
  for (int p = 0; p < 2; ++p) {
    __m256i* v = r + p;
    v[8] = _mm256_alignr_epi8(shifted_b[2 * p], shifted_b[2 * p + 1], 8);   // (4, 5)
    v[12] = _mm256_alignr_epi8(shifted_b[2 * p + 1], shifted_b[2 * p], 8);  // (6, 7)
    v[24] = _mm256_alignr_epi8(shifted_d[2 * p + 1], shifted_d[2 * p], 8);  // (12, 13)
    v[28] = _mm256_alignr_epi8(shifted_d[2 * p], shifted_d[2 * p + 1], 8);  // (14, 15)
  }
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
  // Kept as loops for GCC: unrolled before inlining, its register allocation spills half as
  // much again (measured: 40 % slower).
#pragma GCC unroll 1
  for (int row = 0; row < 8; row += 4) permute_four_rows(r + 4 * row);
#pragma GCC unroll 1
  for (int pair = 0; pair < 4; pair += 2) permute_four_columns(r + pair);
  for (int i = 0; i < 32; ++i) _mm256_store_si256(nv + i, _mm256_xor_si256(r[i], keep[i]));
}

}  // namespace

BlockFunctions avx2_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
