// G on SSSE3, for x86-64 CPUs without AVX2 (this file alone is compiled with -mssse3; it is
// called only after the CPU check). The same plan as the NEON flavour: a block is 64 vectors
// of two words, P's sixteen words of a row or a column are eight vectors, words (0, 1),
// (2, 3) ... (14, 15); the diagonal step pairs words of neighbouring vectors with PALIGNR; two
// rows or two columns go at once so that four dependency chains interleave.
#if defined(__x86_64__)

#include <tmmintrin.h>

#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

inline __m128i rotr32(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m128i rotr24(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10));
}

inline __m128i rotr16(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9));
}

inline __m128i rotr63(__m128i x) {
  return _mm_xor_si128(_mm_srli_epi64(x, 63), _mm_add_epi64(x, x));
}

// a + b + 2 * low(a) * low(b) in each word.
inline __m128i mix(__m128i a, __m128i b) {
  const __m128i product = _mm_mul_epu32(a, b);
  return _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(product, product));
}

// The high word of `a`, then the low word of `b`.
inline __m128i ext(__m128i a, __m128i b) { return _mm_alignr_epi8(b, a, 8); }

template <int N>
inline void quarter(__m128i* const (&a)[N], __m128i* const (&b)[N], __m128i* const (&c)[N],
                    __m128i* const (&d)[N]) {
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr32(_mm_xor_si128(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr24(_mm_xor_si128(*b[k], *c[k]));
  for (int k = 0; k < N; ++k) *a[k] = mix(*a[k], *b[k]);
  for (int k = 0; k < N; ++k) *d[k] = rotr16(_mm_xor_si128(*d[k], *a[k]));
  for (int k = 0; k < N; ++k) *c[k] = mix(*c[k], *d[k]);
  for (int k = 0; k < N; ++k) *b[k] = rotr63(_mm_xor_si128(*b[k], *c[k]));
}

// P over two rows or two columns at once: `first[stride * i]` (i = 0 .. 7) are the vectors of
// the one, `second[stride * i]` those of the other, in word order (0, 1), (2, 3) ... (14, 15).
inline void permute_two(__m128i* first, __m128i* second, int stride) {
  constexpr int kSets = 4;
  __m128i* const v[2] = {first, second};
  __m128i* a[kSets];
  __m128i* b[kSets];
  __m128i* c[kSets];
  __m128i* d[kSets];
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
  __m128i shifted_b[kSets];
  __m128i shifted_d[kSets];
  __m128i* diagonal_b[kSets];
  __m128i* diagonal_c[kSets];
  __m128i* diagonal_d[kSets];
  for (int p = 0; p < 2; ++p) {
    shifted_b[2 * p] = ext(*b[2 * p], *b[2 * p + 1]);      // (5, 6)
    shifted_b[2 * p + 1] = ext(*b[2 * p + 1], *b[2 * p]);  // (7, 4)
    shifted_d[2 * p] = ext(*d[2 * p + 1], *d[2 * p]);      // (15, 12)
    shifted_d[2 * p + 1] = ext(*d[2 * p], *d[2 * p + 1]);  // (13, 14)
    diagonal_b[2 * p] = &shifted_b[2 * p];
    diagonal_b[2 * p + 1] = &shifted_b[2 * p + 1];
    diagonal_c[2 * p] = c[2 * p + 1];  // (10, 11)
    diagonal_c[2 * p + 1] = c[2 * p];  // (8, 9)
    diagonal_d[2 * p] = &shifted_d[2 * p];
    diagonal_d[2 * p + 1] = &shifted_d[2 * p + 1];
  }
  quarter(a, diagonal_b, diagonal_c, diagonal_d);
  for (int p = 0; p < 2; ++p) {
    *b[2 * p] = ext(shifted_b[2 * p + 1], shifted_b[2 * p]);      // (4, 5)
    *b[2 * p + 1] = ext(shifted_b[2 * p], shifted_b[2 * p + 1]);  // (6, 7)
    *d[2 * p] = ext(shifted_d[2 * p], shifted_d[2 * p + 1]);      // (12, 13)
    *d[2 * p + 1] = ext(shifted_d[2 * p + 1], shifted_d[2 * p]);  // (14, 15)
  }
}

template <bool kXor>
void compress(Block& next, const Block& x, const Block& y) {
  const auto* xv = reinterpret_cast<const __m128i*>(x.words);
  const auto* yv = reinterpret_cast<const __m128i*>(y.words);
  auto* nv = reinterpret_cast<__m128i*>(next.words);
  __m128i r[64];
  __m128i keep[64];
  for (int i = 0; i < 64; ++i) {
    r[i] = _mm_xor_si128(_mm_load_si128(xv + i), _mm_load_si128(yv + i));
    keep[i] = kXor ? _mm_xor_si128(r[i], _mm_load_si128(nv + i)) : r[i];
  }
  // Row i is vectors 8i .. 8i + 7; column j is vector j of each row.
  for (int row = 0; row < 8; row += 2) permute_two(r + 8 * row, r + 8 * row + 8, 1);
  for (int column = 0; column < 8; column += 2) permute_two(r + column, r + column + 1, 8);
  for (int i = 0; i < 64; ++i) _mm_store_si128(nv + i, _mm_xor_si128(r[i], keep[i]));
}

}  // namespace

BlockFunctions ssse3_block_functions() { return {compress<false>, compress<true>}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
