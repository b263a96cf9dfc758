// G on AVX2 (called only after the CPU check): the four-word layout of argon2_block_4x64.h,
// P on four rows, then on four columns at a time, the quarter-rounds of all of them interleaved
// so the core always has independent work. Only the code between the target pragmas is compiled
// for AVX2.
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

#include "crypto/argon2_block_4x64.h"
#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2 {
namespace {

struct Avx2 : vectors::FourWords<Avx2> {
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
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx2, vectors::FourWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx2, vectors::FourWordLayout>(next, x, y, true, hook);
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
