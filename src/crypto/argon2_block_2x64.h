// Argon2id's G for vectors of two 64-bit words, shared by the SSSE3 and the NEON flavour: each
// includes this in its own file (compiled for its instruction set) with a struct `Ops` of its
// vector type and primitives, so everything here inlines into that flavour's one body of G.
#pragma once

#include <cstddef>
#include <utility>

#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2::two_words {

// What a flavour supplies, all static and inline, in a struct of its file's unnamed namespace
// (so no instantiation compiled for one instruction set can stand in for another's at link
// time):
//   using Vector = ...;                    two 64-bit words
//   Vector load(const Vector* p);          aligned: blocks are 64-byte aligned
//   void store(Vector* p, Vector);
//   Vector xor_(Vector, Vector);
//   Vector mix(Vector a, Vector b);        a + b + 2 * low(a) * low(b) in each word
//   Vector ext(Vector a, Vector b);        the high word of a, then the low word of b
//   Vector rotr32/rotr24/rotr16/rotr63(Vector);
//
// A block is 64 vectors; P's sixteen words of a row or a column are eight vectors, words
// (0, 1), (2, 3) ... (14, 15). The column step of P works on the vectors as they are, the
// diagonal step pairs words of neighbouring vectors with `ext`; two rows or two columns go at
// once so that four dependency chains interleave.

// Four independent sets of quarter-round inputs, held as values so that the compiler keeps
// them in registers.
template <class Ops>
struct Sets {
  typename Ops::Vector a[4], b[4], c[4], d[4];
};

// The quarter-round on all four sets, step by step across the sets, so that their dependency
// chains overlap. The folds expand in place.
template <class Ops, std::size_t... K>
inline void quarter(Sets<Ops>& s, std::index_sequence<K...>) {
  ((s.a[K] = Ops::mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = Ops::rotr32(Ops::xor_(s.d[K], s.a[K]))), ...);
  ((s.c[K] = Ops::mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = Ops::rotr24(Ops::xor_(s.b[K], s.c[K]))), ...);
  ((s.a[K] = Ops::mix(s.a[K], s.b[K])), ...);
  ((s.d[K] = Ops::rotr16(Ops::xor_(s.d[K], s.a[K]))), ...);
  ((s.c[K] = Ops::mix(s.c[K], s.d[K])), ...);
  ((s.b[K] = Ops::rotr63(Ops::xor_(s.b[K], s.c[K]))), ...);
}
template <class Ops>
inline void quarter(Sets<Ops>& s) {
  quarter<Ops>(s, std::make_index_sequence<4>{});
}

// P over two rows or two columns at once: `v[u][stride * i]` (i = 0 .. 7) are the vectors of
// the one (u = 0) and the other (u = 1), words (0, 1), (2, 3) ... (14, 15). Each gives the sets
// 2u (words (0, 1), (4, 5), (8, 9), (12, 13)) and 2u + 1 (words (2, 3), (6, 7), (10, 11),
// (14, 15)); for the diagonal step b and d have their words shifted across the two sets and
// the sets swap c.
template <class Ops>
inline void permute_two(typename Ops::Vector* first, typename Ops::Vector* second,
                        std::size_t stride) {
  typename Ops::Vector* const v[2] = {first, second};
  Sets<Ops> s;
  for (std::size_t u = 0; u < 2; ++u) {
    for (std::size_t half = 0; half < 2; ++half) {
      typename Ops::Vector* w = v[u] + half * stride;
      s.a[2 * u + half] = w[0];
      s.b[2 * u + half] = w[2 * stride];
      s.c[2 * u + half] = w[4 * stride];
      s.d[2 * u + half] = w[6 * stride];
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
      typename Ops::Vector* w = v[u] + half * stride;
      w[0] = s.a[2 * u + half];
      w[2 * stride] = s.b[2 * u + half];
      w[4 * stride] = s.c[2 * u + half];
      w[6 * stride] = s.d[2 * u + half];
    }
  }
}

// next = G(x, y), or next ^= G(x, y) when `into_next`: one body for both (the choice only
// decides what is kept for the final XOR), so the code is there once per flavour.
template <class Ops>
TB_ARGON2_ONE_BODY void compress_into(Block& next, const Block& x, const Block& y, bool into_next) {
  using V = typename Ops::Vector;
  const auto* xv = reinterpret_cast<const V*>(x.words);
  const auto* yv = reinterpret_cast<const V*>(y.words);
  auto* nv = reinterpret_cast<V*>(next.words);
  V r[64];
  V keep[64];
  for (std::size_t i = 0; i < 64; ++i) {
    r[i] = Ops::xor_(Ops::load(xv + i), Ops::load(yv + i));
    keep[i] = into_next ? Ops::xor_(r[i], Ops::load(nv + i)) : r[i];
  }
  // Row i is vectors 8i .. 8i + 7; column j is vector j of each row.
  for (std::size_t row = 0; row < 8; row += 2) permute_two<Ops>(r + 8 * row, r + 8 * row + 8, 1);
  for (std::size_t column = 0; column < 8; column += 2) {
    permute_two<Ops>(r + column, r + column + 1, 8);
  }
  for (std::size_t i = 0; i < 64; ++i) Ops::store(nv + i, Ops::xor_(r[i], keep[i]));
}

}  // namespace tindlebox::argon2::two_words
