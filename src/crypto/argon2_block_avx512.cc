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

struct Avx512 : vectors::FourWords<Avx512> {
  static Vector rotr32(Vector x) { return _mm256_ror_epi64(x, 32); }
  static Vector rotr24(Vector x) { return _mm256_ror_epi64(x, 24); }
  static Vector rotr16(Vector x) { return _mm256_ror_epi64(x, 16); }
  static Vector rotr63(Vector x) { return _mm256_ror_epi64(x, 63); }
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
