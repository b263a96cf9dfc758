// The layout of Argon2id's G for x86-64 vectors of four 64-bit words (AVX2, AVX-512 on 256-bit
// registers): each includes this in its own file between its target pragmas (the layout's word
// moves are AVX2 instructions) and instantiates vectors::compress_into<Ops,
// vectors::FourWordLayout> with a struct `Ops` of __m256i primitives (argon2_block_vectors.h).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <utility>

#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2::vectors {

// What AVX2 and AVX-512 do alike on four words: a flavour's `Ops` derives from this with itself
// as `Self`, so that each instantiation, like the `Ops`, belongs to its own file's unnamed
// namespace and is compiled for that file's instruction set only.
template <class Self>
struct FourWords {
  using Vector = __m256i;
  static constexpr std::size_t kWords = 4;

  static Vector load(const Vector* p) { return _mm256_load_si256(p); }
  static void store(Vector* p, Vector v) { _mm256_store_si256(p, v); }
  static Vector xor_(Vector a, Vector b) { return _mm256_xor_si256(a, b); }

  static Vector mix(Vector a, Vector b) {
    const Vector product = _mm256_mul_epu32(a, b);
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(product, product));
  }
};

// P over four rows, vectors base .. base + 15. A row is four vectors: a = words 0-3, b = 4-7,
// c = 8-11, d = 12-15, so the column step is one quarter-round; for the diagonal step the words
// of b, c and d are rotated by one, two and three places, and back after it.
template <class Ops, class In, class Out>
inline void permute_four_rows(std::size_t base, const In& in, const Out& out) {
  Sets<Ops> s;
  for (std::size_t k = 0; k < 4; ++k) {
    s.a[k] = in(base + 4 * k);
    s.b[k] = in(base + 4 * k + 1);
    s.c[k] = in(base + 4 * k + 2);
    s.d[k] = in(base + 4 * k + 3);
  }
  quarter(s);
  for (std::size_t k = 0; k < 4; ++k) {
    s.b[k] = _mm256_permute4x64_epi64(s.b[k], _MM_SHUFFLE(0, 3, 2, 1));
    s.c[k] = _mm256_permute4x64_epi64(s.c[k], _MM_SHUFFLE(1, 0, 3, 2));
    s.d[k] = _mm256_permute4x64_epi64(s.d[k], _MM_SHUFFLE(2, 1, 0, 3));
  }
  quarter(s);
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
template <class Ops, class In, class Out>
inline void permute_four_columns(std::size_t base, const In& in, const Out& out) {
  Sets<Ops> s;
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t w = base + p + 4 * half;
      s.a[2 * p + half] = in(w);
      s.b[2 * p + half] = in(w + 8);
      s.c[2 * p + half] = in(w + 16);
      s.d[2 * p + half] = in(w + 24);
    }
  }
  quarter(s);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  Sets<Ops> t = s;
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
    permute_four_rows<Ops>(0, in, out);
    permute_four_rows<Ops>(16, in, out);
  }
  template <class Ops, class In, class Out>
  static void columns(std::size_t group, const In& in, const Out& out) {
    permute_four_columns<Ops>(2 * group, in, out);
  }
};

}  // namespace tindlebox::argon2::vectors
