// G on SSSE3, for x86-64 CPUs without AVX2 (this file alone is compiled with -mssse3; it is
// called only after the CPU check). The same plan as the NEON flavour: a block is 64 vectors
// of two words, P's sixteen words of a row or a column are eight vectors, words (0, 1),
// (2, 3) ... (14, 15); the diagonal step pairs words of neighbouring vectors with PALIGNR; two
// rows or two columns go at once so that four dependency chains interleave.
#if defined(__x86_64__)

#include <tmmintrin.h>

#include <cstddef>
#include <utility>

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

// Four independent sets of quarter-round inputs, held as values so that the compiler keeps
// them in registers.
struct Sets {
  __m128i a[4], b[4], c[4], d[4];
};

// The quarter-round on all four sets, step by step across the sets, so that their dependency
// chains overlap. The folds expand in place.
template <std::size_t... K>
inline void quarter(Sets& s, std::index_sequence<K...>) {
  ((s.a[K] = mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = rotr32(_mm_xor_si128(s.d[K], s.a[K]))), ...);
  ((s.c[K] = mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = rotr24(_mm_xor_si128(s.b[K], s.c[K]))), ...);
  ((s.a[K] = mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = rotr16(_mm_xor_si128(s.d[K], s.a[K]))), ...);
  ((s.c[K] = mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = rotr63(_mm_xor_si128(s.b[K], s.c[K]))), ...);
}
inline void quarter(Sets& s) { quarter(s, std::make_index_sequence<4>{}); }

// P over two rows or two columns at once: `v[u][stride * i]` (i = 0 .. 7) are the vectors of
// the one (u = 0) and the other (u = 1), words (0, 1), (2, 3) ... (14, 15). Each gives the sets
// 2u (words (0, 1), (4, 5), (8, 9), (12, 13)) and 2u + 1 (words (2, 3), (6, 7), (10, 11),
// (14, 15)); for the diagonal step b and d have their words shifted across the two sets and
// the sets swap c.
inline void permute_two(__m128i* first, __m128i* second, std::size_t stride) {
  __m128i* const v[2] = {first, second};
  Sets s;
  for (std::size_t u = 0; u < 2; ++u) {
    for (std::size_t half = 0; half < 2; ++half) {
      __m128i* w = v[u] + half * stride;
      s.a[2 * u + half] = w[0];
      s.b[2 * u + half] = w[2 * stride];
      s.c[2 * u + half] = w[4 * stride];
      s.d[2 * u + half] = w[6 * stride];
    }
  }
  quarter(s);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  Sets t = s;
  for (std::size_t p = 0; p < 4; p += 2) {
    t.b[p] = ext(s.b[p], s.b[p + 1]);      // (5, 6)
    t.b[p + 1] = ext(s.b[p + 1], s.b[p]);  // (7, 4)
    t.c[p] = s.c[p + 1];                   // (10, 11)
    t.c[p + 1] = s.c[p];                   // (8, 9)
    t.d[p] = ext(s.d[p + 1], s.d[p]);      // (15, 12)
    t.d[p + 1] = ext(s.d[p], s.d[p + 1]);  // (13, 14)
  }
  quarter(t);
  for (std::size_t p = 0; p < 4; p += 2) {
    s.a[p] = t.a[p];
    s.a[p + 1] = t.a[p + 1];
    s.b[p] = ext(t.b[p + 1], t.b[p]);      // (4, 5)
    s.b[p + 1] = ext(t.b[p], t.b[p + 1]);  // (6, 7)
    s.c[p] = t.c[p + 1];
    s.c[p + 1] = t.c[p];
    s.d[p] = ext(t.d[p], t.d[p + 1]);      // (12, 13)
    s.d[p + 1] = ext(t.d[p + 1], t.d[p]);  // (14, 15)
  }
  for (std::size_t u = 0; u < 2; ++u) {
    for (std::size_t half = 0; half < 2; ++half) {
      __m128i* w = v[u] + half * stride;
      w[0] = s.a[2 * u + half];
      w[2 * stride] = s.b[2 * u + half];
      w[4 * stride] = s.c[2 * u + half];
      w[6 * stride] = s.d[2 * u + half];
    }
  }
}

// next = G(x, y), or next ^= G(x, y) when `into_next`: one body for both (the choice only
// decides what is kept for the final XOR), so the code is there once.
TB_ARGON2_ONE_BODY void compress_into(Block& next, const Block& x, const Block& y, bool into_next) {
  const auto* xv = reinterpret_cast<const __m128i*>(x.words);
  const auto* yv = reinterpret_cast<const __m128i*>(y.words);
  auto* nv = reinterpret_cast<__m128i*>(next.words);
  __m128i r[64];
  __m128i keep[64];
  for (std::size_t i = 0; i < 64; ++i) {
    r[i] = _mm_xor_si128(_mm_load_si128(xv + i), _mm_load_si128(yv + i));
    keep[i] = into_next ? _mm_xor_si128(r[i], _mm_load_si128(nv + i)) : r[i];
  }
  // Row i is vectors 8i .. 8i + 7; column j is vector j of each row.
  for (std::size_t row = 0; row < 8; row += 2) permute_two(r + 8 * row, r + 8 * row + 8, 1);
  for (std::size_t column = 0; column < 8; column += 2) permute_two(r + column, r + column + 1, 8);
  for (std::size_t i = 0; i < 64; ++i) _mm_store_si128(nv + i, _mm_xor_si128(r[i], keep[i]));
}

void compress(Block& next, const Block& x, const Block& y) { compress_into(next, x, y, false); }
void compress_xor(Block& next, const Block& x, const Block& y) { compress_into(next, x, y, true); }

}  // namespace

BlockFunctions ssse3_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
