// G on AVX-512 (AVX-512F and VL, called only after the CPU check): the four-word layout of
// argon2_block_4x64.h, as on AVX2, on 256-bit vectors, with every rotation one VPRORQ (the
// rotation by 63 takes three instructions on AVX2) and 32 vector registers for the compiler.
// Only the code between the target pragmas is compiled for AVX-512.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "crypto/argon2_blocks.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl")
#endif

#include "crypto/argon2_block_4x64.h"
#include "crypto/argon2_block_vectors.h"

namespace tindlebox::argon2 {
namespace {

struct Avx512 {
  using Vector = __m256i;
  static constexpr std::size_t kWords = 4;

  static Vector load(const Vector* p) { return _mm256_load_si256(p); }
  static void store(Vector* p, Vector v) { _mm256_store_si256(p, v); }
  static Vector xor_(Vector a, Vector b) { return _mm256_xor_si256(a, b); }

  static Vector rotr32(Vector x) { return _mm256_ror_epi64(x, 32); }
  static Vector rotr24(Vector x) { return _mm256_ror_epi64(x, 24); }
  static Vector rotr16(Vector x) { return _mm256_ror_epi64(x, 16); }
  static Vector rotr63(Vector x) { return _mm256_ror_epi64(x, 63); }

  static Vector mix(Vector a, Vector b) {
    const Vector product = _mm256_mul_epu32(a, b);
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(product, product));
  }
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx512, vectors::FourWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Avx512, vectors::FourWordLayout>(next, x, y, true, hook);
}

}  // namespace
}  // namespace tindlebox::argon2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tindlebox::argon2 {

BlockFunctions avx512_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __x86_64__
