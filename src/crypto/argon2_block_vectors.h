// Argon2id's G on vectors of 64-bit words, one template for every vector width: R = X ^ Y (with
// the old block XORed in for the XOR version, kept in the result block until the end), the
// permutation P over R's rows and then over its columns, four quarter-round sets at a time,
// each column's result XORed with what was kept as it is stored. A flavour includes this in
// its own file, compiled for its instruction set, with a struct `Ops` of its vector type and
// primitives and a `Layout` that places P's rows and columns in those vectors: argon2_block_2x64.h
// for vectors of two words (SSSE3, NEON), argon2_block_4x64.h for four (AVX2, AVX-512).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2::vectors {

// What `Ops` supplies, all static and inline, in a struct of its file's unnamed namespace (so
// that no instantiation compiled for one instruction set can stand in for another's at link
// time):
//   using Vector = ...;
//   static constexpr std::size_t kWords;    64-bit words in a Vector
//   Vector load(const Vector* p);           aligned: blocks are 64-byte aligned
//   void store(Vector* p, Vector);
//   Vector xor_(Vector, Vector);
//   Vector mix(Vector a, Vector b);         a + b + 2 * low(a) * low(b) in each word
//   Vector rotr32/rotr24/rotr16/rotr63(Vector);
// and, where two at once take fewer instructions than two alone, optionally
//   void mix_two(Vector& a0, Vector b0, Vector& a1, Vector b1);  a0 = mix(a0, b0), a1 = ...
// or, in place of mix, mix_two and the rotations, where the compiler spills the working
// vectors between those steps (Clang for NEON)
//   template <class S> void quarter(S& s);  the whole quarter-round on all four Sets (below)
// and, where the compiler leaves G's steps as calls and loops that compute every vector's
// address (Clang for NEON), optionally
//   static constexpr bool kUnrolled = true; every step inlined, every offset a constant
//
// What `Layout` supplies:
//   static constexpr std::size_t kColumnGroups;
//   template <class Ops, class In, class Out> static void rows(In in, Out out);
//   template <class Ops, class In, class Out>
//   static void columns(std::size_t group, In in, Out out);
// P over all eight rows, and over the columns of one group (group 0 holds column 0, the one of
// the result's first word); `in(i)` gives the block's vector i, `out(i, v)` takes it back.

// Four independent sets of quarter-round inputs, held as values so that the compiler keeps
// them in registers.
template <class Ops>
struct Sets {
  typename Ops::Vector a[4], b[4], c[4], d[4];
};

template <class Ops>
concept Unrolls = Ops::kUnrolled;

template <class Ops>
concept MixesTwo = requires(typename Ops::Vector v) {
  Ops::mix_two(v, v, v, v);
};

// a[k] = mix(a[k], b[k]) on all four sets.
template <class Ops, std::size_t... K>
inline void mix_sets(typename Ops::Vector (&a)[4], const typename Ops::Vector (&b)[4],
                     std::index_sequence<K...>) {
  if constexpr (MixesTwo<Ops>) {
    (Ops::mix_two(a[2 * K], b[2 * K], a[2 * K + 1], b[2 * K + 1]), ...);
  } else {
    ((a[K] = Ops::mix(a[K], b[K])), ...);
    ((a[K + 2] = Ops::mix(a[K + 2], b[K + 2])), ...);
  }
}

// The quarter-round on all four sets, step by step across the sets, so that their dependency
// chains overlap: one chain alone leaves most of the core idle. The folds expand in place.
template <class Ops, std::size_t... K>
inline void quarter(Sets<Ops>& s, std::index_sequence<K...>) {
  constexpr std::make_index_sequence<2> kPairs;
  mix_sets<Ops>(s.a, s.b, kPairs);
  ((s.d[K] = Ops::rotr32(Ops::xor_(s.d[K], s.a[K]))), ...);
  mix_sets<Ops>(s.c, s.d, kPairs);
  ((s.b[K] = Ops::rotr24(Ops::xor_(s.b[K], s.c[K]))), ...);
  mix_sets<Ops>(s.a, s.b, kPairs);
  ((s.d[K] = Ops::rotr16(Ops::xor_(s.d[K], s.a[K]))), ...);
  mix_sets<Ops>(s.c, s.d, kPairs);
  ((s.b[K] = Ops::rotr63(Ops::xor_(s.b[K], s.c[K]))), ...);
}
template <class Ops>
concept QuartersSets = requires(Sets<Ops>& s) {
  Ops::quarter(s);
};
template <class Ops>
inline void quarter(Sets<Ops>& s) {
  if constexpr (QuartersSets<Ops>) {
    Ops::quarter(s);
  } else {
    quarter<Ops>(s, std::make_index_sequence<4>{});
  }
}

// Where G reads and writes: the rows come straight from X ^ Y, with what the result is XORed
// with kept in the result block itself (it is neither X nor Y); they go to R; the columns come
// from R and go, XORed with what was kept, into the result. Kept in a second array on the
// stack, beside R, half of them lay beyond the 1 KiB that LDP and STP reach from the stack
// pointer, and Clang could not pair their loads and stores on arm64.
template <class Ops>
struct FromInputs {
  using V = typename Ops::Vector;
  const V* x;
  const V* y;
  V* next;
  bool into_next;  // next holds the old block, to be XORed in
  V operator()(std::size_t i) const {
    const V r = Ops::xor_(Ops::load(x + i), Ops::load(y + i));
    next[i] = into_next ? Ops::xor_(r, Ops::load(next + i)) : r;
    return r;
  }
};
template <class Ops>
struct ToR {
  typename Ops::Vector* r;
  void operator()(std::size_t i, typename Ops::Vector v) const { r[i] = v; }
};
template <class Ops>
struct FromR {
  const typename Ops::Vector* r;
  typename Ops::Vector operator()(std::size_t i) const { return r[i]; }
};
template <class Ops>
struct ToResult {
  using V = typename Ops::Vector;
  V* next;
  void operator()(std::size_t i, V v) const { Ops::store(next + i, Ops::xor_(v, next[i])); }
};

// Column groups 1 .. kColumnGroups - 1 of a flavour that unrolls (kUnrolled).
template <class Ops, class Layout, class In, class Out, std::size_t... Group>
[[gnu::always_inline]] inline void columns_after_first(const In& in, const Out& out,
                                                       std::index_sequence<Group...>) {
  (Layout::template columns_unrolled<Ops>(Group + 1, in, out), ...);
}

// next = G(x, y), or next ^= G(x, y) when `into_next`: one body for both (the choice only
// decides what is kept for the final XOR), so the code is there once per flavour. `next` is
// neither `x` nor `y` (argon2_blocks.h); saying so lets the compiler pair the loads of X and Y
// across the stores into `next`.
template <class Ops, class Layout>
TB_ARGON2_ONE_BODY void compress_into(Block& __restrict next, const Block& __restrict x,
                                      const Block& __restrict y, bool into_next,
                                      const FirstWordHook* hook) {
  using V = typename Ops::Vector;
  constexpr std::size_t kVectors = kBlockWords / Ops::kWords;
  auto* nv = reinterpret_cast<V*>(next.words);
  V r[kVectors];
  const FromInputs<Ops> from_inputs{reinterpret_cast<const V*>(x.words),
                                    reinterpret_cast<const V*>(y.words), nv, into_next};
  const FromR<Ops> in{r};
  const ToResult<Ops> out{nv};
  if constexpr (Unrolls<Ops>) {
    Layout::template rows_unrolled<Ops>(from_inputs, ToR<Ops>{r});
    Layout::template columns_unrolled<Ops>(0, in, out);
    if (hook != nullptr) hook->call(hook->context, next.words[0]);
    columns_after_first<Ops, Layout>(in, out,
                                     std::make_index_sequence<Layout::kColumnGroups - 1>{});
  } else {
    Layout::template rows<Ops>(from_inputs, ToR<Ops>{r});
    Layout::template columns<Ops>(0, in, out);
    if (hook != nullptr) hook->call(hook->context, next.words[0]);
    for (std::size_t group = 1; group < Layout::kColumnGroups; ++group) {
      Layout::template columns<Ops>(group, in, out);
    }
  }
}

}  // namespace tindlebox::argon2::vectors
