// G on SSSE3, for x86-64 CPUs without AVX2 (called only after the CPU check): the two-word
// layout of argon2_block_2x64.h on SSE vectors, the diagonal step's word pairs made with
// PALIGNR. Only the code between the target pragmas is compiled for SSSE3.
#if defined(__x86_64__)

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "crypto/argon2_blocks.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "crypto/argon2_block_2x64.h"
#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2 {
namespace {

struct Ssse3 {
  using Vector = __m128i;
  static constexpr std::size_t kWords = 2;

  static Vector load(const Vector* p) { return _mm_load_si128(p); }
  static void store(Vector* p, Vector v) { _mm_store_si128(p, v); }
  static Vector xor_(Vector a, Vector b) { return _mm_xor_si128(a, b); }

  static Vector rotr32(Vector x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)); }
  static Vector rotr24(Vector x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10));
  }
  static Vector rotr16(Vector x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9));
  }
  static Vector rotr63(Vector x) {
    return _mm_xor_si128(_mm_srli_epi64(x, 63), _mm_add_epi64(x, x));
  }

  static Vector mix(Vector a, Vector b) {
    const Vector product = _mm_mul_epu32(a, b);
    return _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(product, product));
  }
  static Vector ext(Vector a, Vector b) { return _mm_alignr_epi8(b, a, 8); }
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Ssse3, vectors::TwoWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Ssse3, vectors::TwoWordLayout>(next, x, y, true, hook);
}

}  // namespace
}  // namespace tindlebox::argon2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tindlebox::argon2 {

BlockFunctions ssse3_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
