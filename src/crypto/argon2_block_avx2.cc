// G on AVX2 (called only after the CPU check): the round template of argon2_block_vectors.h on
// vectors of four words. P works on four rows, then on four columns at a time, the
// quarter-rounds of all of them interleaved so the core always has independent work. Only the
// code between the target pragmas is compiled for AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "crypto/argon2_blocks.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2 {
namespace {

struct Avx2 {
  using Vector = __m256i;
  static constexpr std::size_t kWords = 4;

  static Vector load(const Vector* p) { return _mm256_load_si256(p); }
  static void store(Vector* p, Vector v) { _mm256_store_si256(p, v); }
  static Vector xor_(Vector a, Vector b) { return _mm256_xor_si256(a, b); }

  static Vector rotr32(Vector x) { return _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)); }
  static Vector rotr24(Vector x) {
    const Vector bytes = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10,  //
                                          3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
    return _mm256_shuffle_epi8(x, bytes);
  }
  static Vector rotr16(Vector x) {
    const Vector bytes = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9,  //
                                          2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
    return _mm256_shuffle_epi8(x, bytes);
  }
  static Vector rotr63(Vector x) {
    return _mm256_xor_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
  }

  static Vector mix(Vector a, Vector b) {
    const Vector product = _mm256_mul_epu32(a, b);
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(product, product));
  }
};

using vectors::Sets;

// P over four rows, vectors base .. base + 15. A row is four vectors: a = words 0-3, b = 4-7,
// c = 8-11, d = 12-15, so the column step is one quarter-round; for the diagonal step the words
// of b, c and d are rotated by one, two and three places, and back after it.
template <class In, class Out>
inline void permute_four_rows(std::size_t base, const In& in, const Out& out) {
  Sets<Avx2> s;
  for (std::size_t k = 0; k < 4; ++k) {
    s.a[k] = in(base + 4 * k);
    s.b[k] = in(base + 4 * k + 1);
    s.c[k] = in(base + 4 * k + 2);
    s.d[k] = in(base + 4 * k + 3);
  }
  vectors::quarter(s);
  for (std::size_t k = 0; k < 4; ++k) {
    s.b[k] = _mm256_permute4x64_epi64(s.b[k], _MM_SHUFFLE(0, 3, 2, 1));
    s.c[k] = _mm256_permute4x64_epi64(s.c[k], _MM_SHUFFLE(1, 0, 3, 2));
    s.d[k] = _mm256_permute4x64_epi64(s.d[k], _MM_SHUFFLE(2, 1, 0, 3));
  }
  vectors::quarter(s);
  for (std::size_t k = 0; k < 4; ++k) {
    out(base + 4 * k, s.a[k]);
    out(base + 4 * k + 1, _mm256_permute4x64_epi64(s.b[k], _MM_SHUFFLE(2, 1, 0, 3)));
    out(base + 4 * k + 2, _mm256_permute4x64_epi64(s.c[k], _MM_SHUFFLE(1, 0, 3, 2)));
    out(base + 4 * k + 3, _mm256_permute4x64_epi64(s.d[k], _MM_SHUFFLE(0, 3, 2, 1)));
  }
}

// P over four neighbouring columns, two per vector. Vector base + p + 4 * k (p = 0, 1) holds
// words 2k, 2k + 1 of column 2(base + p) in its low half and of the next column in its high
// half, so within each half the eight vectors base + p, base + p + 4, ... base + p + 28 are a
// column's words (0, 1), (2, 3) ... (14, 15). Column pair p gives the sets 2p (words (0, 1),
// (4, 5), (8, 9), (12, 13)) and 2p + 1 (words (2, 3), (6, 7), (10, 11), (14, 15)); for the
// diagonal step b and d have their words shifted across the two sets (alignr) and the sets
// swap c.
template <class In, class Out>
inline void permute_four_columns(std::size_t base, const In& in, const Out& out) {
  Sets<Avx2> s;
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t w = base + p + 4 * half;
      s.a[2 * p + half] = in(w);
      s.b[2 * p + half] = in(w + 8);
      s.c[2 * p + half] = in(w + 16);
      s.d[2 * p + half] = in(w + 24);
    }
  }
  vectors::quarter(s);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  Sets<Avx2> t = s;
  for (std::size_t p = 0; p < 4; p += 2) {
    t.b[p] = _mm256_alignr_epi8(s.b[p + 1], s.b[p], 8);      // (5, 6)
    t.b[p + 1] = _mm256_alignr_epi8(s.b[p], s.b[p + 1], 8);  // (7, 4)
    t.c[p] = s.c[p + 1];                                     // (10, 11)
    t.c[p + 1] = s.c[p];                                     // (8, 9)
    t.d[p] = _mm256_alignr_epi8(s.d[p], s.d[p + 1], 8);      // (15, 12)
    t.d[p + 1] = _mm256_alignr_epi8(s.d[p + 1], s.d[p], 8);  // (13, 14)
  }
  vectors::quarter(t);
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
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t w = base + p + 4 * half;
      out(w, s.a[2 * p + half]);
      out(w + 8, s.b[2 * p + half]);
      out(w + 16, s.c[2 * p + half]);
      out(w + 24, s.d[2 * p + half]);
    }
  }
}

// A block is 32 vectors; row i is vectors 4i .. 4i + 3. Column group g is columns 4g .. 4g + 3
// (words 8g .. 8g + 7 of every row), the vectors 2g and 2g + 1 of each row.
struct FourWordLayout {
  static constexpr std::size_t kColumnGroups = 2;

  template <class Ops, class In, class Out>
  static void rows(const In& in, const Out& out) {
    permute_four_rows(0, in, out);
    permute_four_rows(16, in, out);
  }
  template <class Ops, class In, class Out>
  static void columns(std::size_t group, const In& in, const Out& out) {
    permute_four_columns(2 * group, in, out);
  }
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx2, FourWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx2, FourWordLayout>(next, x, y, true, hook);
}

}  // namespace
}  // namespace tindlebox::argon2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tindlebox::argon2 {

BlockFunctions avx2_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
