// The layout of Argon2id's G for vectors of two 64-bit words (SSSE3, NEON, and any other
// flavour with 128-bit vectors): each includes this in its own file, compiled for its
// instruction set, and instantiates vectors::compress_into<Ops, vectors::TwoWordLayout> with a
// struct `Ops` of its vector type and primitives (argon2_block_vectors.h), here also
//   Vector ext(Vector a, Vector b);        the high word of a, then the low word of b
// so that everything inlines into that flavour's one body of G.
#pragma once

#include <cstddef>
#include <utility>

#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2::vectors {

// A block is 64 vectors; P's sixteen words of a row or a column are eight vectors, words
// (0, 1), (2, 3) ... (14, 15). The column step of P works on the vectors as they are, the
// diagonal step pairs words of neighbouring vectors with `ext`; two rows or two columns go at
// once so that four dependency chains interleave.
//
// P over two rows or two columns at once: vectors `first + stride * i` and `second + stride * i`
// (i = 0 .. 7) are the one (u = 0) and the other (u = 1), words (0, 1), (2, 3) ... (14, 15).
// Each gives the sets 2u (words (0, 1), (4, 5), (8, 9), (12, 13)) and 2u + 1 (words (2, 3),
// (6, 7), (10, 11), (14, 15)); for the diagonal step b and d have their words shifted across
// the two sets and the sets swap c.
template <class Ops, class In, class Out>
[[gnu::always_inline]] inline void permute_two_inline(std::size_t first, std::size_t second,
                                                      std::size_t stride, const In& in,
                                                      const Out& out) {
  const std::size_t base[2] = {first, second};
  Sets<Ops> s;
  for (std::size_t u = 0; u < 2; ++u) {
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t w = base[u] + half * stride;
      s.a[2 * u + half] = in(w);
      s.b[2 * u + half] = in(w + 2 * stride);
      s.c[2 * u + half] = in(w + 4 * stride);
      s.d[2 * u + half] = in(w + 6 * stride);
    }
  }
  quarter(s);
  // Diagonals: (0, 5, 10, 15), (1, 6, 11, 12) and (2, 7, 8, 13), (3, 4, 9, 14).
  Sets<Ops> t = s;
  for (std::size_t p = 0; p < 4; p += 2) {
    t.b[p] = Ops::ext(s.b[p], s.b[p + 1]);      // (5, 6)
    t.b[p + 1] = Ops::ext(s.b[p + 1], s.b[p]);  // (7, 4)
    t.c[p] = s.c[p + 1];                        // (10, 11)
    t.c[p + 1] = s.c[p];                        // (8, 9)
    t.d[p] = Ops::ext(s.d[p + 1], s.d[p]);      // (15, 12)
    t.d[p + 1] = Ops::ext(s.d[p], s.d[p + 1]);  // (13, 14)
  }
  quarter(t);
  for (std::size_t p = 0; p < 4; p += 2) {
    s.a[p] = t.a[p];
    s.a[p + 1] = t.a[p + 1];
    s.b[p] = Ops::ext(t.b[p + 1], t.b[p]);      // (4, 5)
    s.b[p + 1] = Ops::ext(t.b[p], t.b[p + 1]);  // (6, 7)
    s.c[p] = t.c[p + 1];
    s.c[p + 1] = t.c[p];
    s.d[p] = Ops::ext(t.d[p], t.d[p + 1]);      // (12, 13)
    s.d[p + 1] = Ops::ext(t.d[p + 1], t.d[p]);  // (14, 15)
  }
  for (std::size_t u = 0; u < 2; ++u) {
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t w = base[u] + half * stride;
      out(w, s.a[2 * u + half]);
      out(w + 2 * stride, s.b[2 * u + half]);
      out(w + 4 * stride, s.c[2 * u + half]);
      out(w + 6 * stride, s.d[2 * u + half]);
    }
  }
}

template <class Ops, class In, class Out>
inline void permute_two(std::size_t first, std::size_t second, std::size_t stride, const In& in,
                        const Out& out) {
  permute_two_inline<Ops>(first, second, stride, in, out);
}

// Row i is vectors 8i .. 8i + 7; column j (words 2j, 2j + 1 of every row) is vector j of each
// row. Column group g is columns 2g and 2g + 1.
struct TwoWordLayout {
  static constexpr std::size_t kColumnGroups = 4;

  template <class Ops, class In, class Out>
  static void rows(const In& in, const Out& out) {
    for (std::size_t row = 0; row < 8; row += 2) permute_two<Ops>(8 * row, 8 * row + 8, 1, in, out);
  }
  template <class Ops, class In, class Out>
  static void columns(std::size_t group, const In& in, const Out& out) {
    permute_two<Ops>(2 * group, 2 * group + 1, 8, in, out);
  }
  // The same, inlined whole, for flavours that ask for it (kUnrolled).
  template <class Ops, class In, class Out>
  [[gnu::always_inline]] static void rows_unrolled(const In& in, const Out& out) {
    row_pairs<Ops>(in, out, std::make_index_sequence<4>{});
  }
  template <class Ops, class In, class Out>
  [[gnu::always_inline]] static void columns_unrolled(std::size_t group, const In& in,
                                                      const Out& out) {
    permute_two_inline<Ops>(2 * group, 2 * group + 1, 8, in, out);
  }

 private:
  template <class Ops, class In, class Out, std::size_t... Pair>
  [[gnu::always_inline]] static void row_pairs(const In& in, const Out& out,
                                               std::index_sequence<Pair...>) {
    (permute_two_inline<Ops>(16 * Pair, 16 * Pair + 8, 1, in, out), ...);
  }
};

}  // namespace tindlebox::argon2::vectors
