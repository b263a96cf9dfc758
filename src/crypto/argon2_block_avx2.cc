// G on AVX2 (this file alone is compiled with -mavx2; it is called only after the CPU check).
// A block is 32 vectors of four words. P works on four rows, then on four columns at a time,
// the quarter-rounds of all of them interleaved so the core always has independent work; the
// working vectors are plain values the compiler keeps in registers (GCC and Clang alike).
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <utility>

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

// Four independent sets of quarter-round inputs, held as values so that the compiler keeps
// them in registers.
struct Sets {
  __m256i a[4], b[4], c[4], d[4];
};

// The quarter-round on all four sets, step by step across the sets, so that their dependency
// chains overlap: one chain alone leaves most of the core idle. The folds expand in place.
template <std::size_t... K>
inline void quarter(Sets& s, std::index_sequence<K...>) {
  ((s.a[K] = mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = rotr32(_mm256_xor_si256(s.d[K], s.a[K]))), ...);
  ((s.c[K] = mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = rotr24(_mm256_xor_si256(s.b[K], s.c[K]))), ...);
  ((s.a[K] = mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = rotr16(_mm256_xor_si256(s.d[K], s.a[K]))), ...);
  ((s.c[K] = mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = rotr63(_mm256_xor_si256(s.b[K], s.c[K]))), ...);
}
inline void quarter(Sets& s) { quarter(s, std::make_index_sequence<4>{}); }

// P over four rows, r[0 .. 15]. A row is four vectors: a = words 0-3, b = 4-7, c = 8-11,
// d = 12-15, so the column step is one quarter-round; for the diagonal step the words of b, c
// and d are rotated by one, two and three places, and back after it.
inline void permute_four_rows(__m256i* r) {
  Sets s;
  for (std::size_t k = 0; k < 4; ++k) {
    s.a[k] = r[4 * k];
    s.b[k] = r[4 * k + 1];
    s.c[k] = r[4 * k + 2];
    s.d[k] = r[4 * k + 3];
  }
  quarter(s);
  for (std::size_t k = 0; k < 4; ++k) {
    s.b[k] = _mm256_permute4x64_epi64(s.b[k], _MM_SHUFFLE(0, 3, 2, 1));
    s.c[k] = _mm256_permute4x64_epi64(s.c[k], _MM_SHUFFLE(1, 0, 3, 2));
    s.d[k] = _mm256_permute4x64_epi64(s.d[k], _MM_SHUFFLE(2, 1, 0, 3));
  }
  quarter(s);
  for (std::size_t k = 0; k < 4; ++k) {
    r[4 * k] = s.a[k];
    r[4 * k + 1] = _mm256_permute4x64_epi64(s.b[k], _MM_SHUFFLE(2, 1, 0, 3));
    r[4 * k + 2] = _mm256_permute4x64_epi64(s.c[k], _MM_SHUFFLE(1, 0, 3, 2));
    r[4 * k + 3] = _mm256_permute4x64_epi64(s.d[k], _MM_SHUFFLE(0, 3, 2, 1));
  }
}

// P over four neighbouring columns, two per vector. Vector r[p + 4 * k] holds words 2k, 2k + 1
// of column 2p in its low half and of column 2p + 1 in its high half, so within each half the
// eight vectors r[p], r[p + 4], ... r[p + 28] are a column's words (0, 1), (2, 3) ... (14, 15).
// Column pair p gives the sets 2p (words (0, 1), (4, 5), (8, 9), (12, 13)) and 2p + 1 (words
// (2, 3), (6, 7), (10, 11), (14, 15)); for the diagonal step b and d have their words shifted
// across the two sets (alignr) and the sets swap c.
inline void permute_four_columns(__m256i* r) {
  Sets s{{r[0], r[4], r[1], r[5]},
         {r[8], r[12], r[9], r[13]},
         {r[16], r[20], r[17], r[21]},
         {r[24], r[28], r[25], r[29]}};
  quarter(s);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  Sets t = s;
  for (std::size_t p = 0; p < 4; p += 2) {
    t.b[p] = _mm256_alignr_epi8(s.b[p + 1], s.b[p], 8);      // (5, 6)
    t.b[p + 1] = _mm256_alignr_epi8(s.b[p], s.b[p + 1], 8);  // (7, 4)
    t.c[p] = s.c[p + 1];                                     // (10, 11)
    t.c[p + 1] = s.c[p];                                     // (8, 9)
    t.d[p] = _mm256_alignr_epi8(s.d[p], s.d[p + 1], 8);      // (15, 12)
    t.d[p + 1] = _mm256_alignr_epi8(s.d[p + 1], s.d[p], 8);  // (13, 14)
  }
  quarter(t);
  for (std::size_t p = 0; p < 4; p += 2) {
    s.a[p] = t.a[p];
    s.a[p + 1] = t.a[p + 1];
    s.b[p] = _mm256_alignr_epi8(t.b[p], t.b[p + 1], 8);      // (4, 5)
    s.b[p + 1] = _mm256_alignr_epi8(t.b[p + 1], t.b[p], 8);  // (6, 7)
    s.c[p] = t.c[p + 1];
    s.c[p + 1] = t.c[p];
    s.d[p] = _mm256_alignr_epi8(t.d[p + 1], t.d[p], 8);      // (12, 13)
    s.d[p + 1] = _mm256_alignr_epi8(t.d[p], t.d[p + 1], 8);  // (14, 15)
  }
  for (std::size_t p = 0; p < 2; ++p) {
    r[p] = s.a[2 * p];
    r[p + 4] = s.a[2 * p + 1];
    r[p + 8] = s.b[2 * p];
    r[p + 12] = s.b[2 * p + 1];
    r[p + 16] = s.c[2 * p];
    r[p + 20] = s.c[2 * p + 1];
    r[p + 24] = s.d[2 * p];
    r[p + 28] = s.d[2 * p + 1];
  }
}

// next = G(x, y), or next ^= G(x, y) when `into_next`: one body for both (the choice only
// decides what is kept for the final XOR), so the code is there once.
TB_ARGON2_ONE_BODY void compress_into(Block& next, const Block& x, const Block& y, bool into_next) {
  const auto* xv = reinterpret_cast<const __m256i*>(x.words);
  const auto* yv = reinterpret_cast<const __m256i*>(y.words);
  auto* nv = reinterpret_cast<__m256i*>(next.words);
  __m256i r[32];
  __m256i keep[32];
  for (std::size_t i = 0; i < 32; ++i) {
    r[i] = _mm256_xor_si256(_mm256_load_si256(xv + i), _mm256_load_si256(yv + i));
    keep[i] = into_next ? _mm256_xor_si256(r[i], _mm256_load_si256(nv + i)) : r[i];
  }
  permute_four_rows(r);
  permute_four_rows(r + 16);
  permute_four_columns(r);
  permute_four_columns(r + 2);
  for (std::size_t i = 0; i < 32; ++i) _mm256_store_si256(nv + i, _mm256_xor_si256(r[i], keep[i]));
}

void compress(Block& next, const Block& x, const Block& y) { compress_into(next, x, y, false); }
void compress_xor(Block& next, const Block& x, const Block& y) { compress_into(next, x, y, true); }

}  // namespace

BlockFunctions avx2_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
