// G on WebAssembly SIMD128 (the browser build compiles everything with -msimd128): the
// two-word layout of argon2_block_2x64.h on v128 vectors. The 32-bit products of `mix` take the
// low halves of both words to the lanes 0 and 1 with one shuffle each and multiply them there
// with extmul, which engines turn into the CPU's own 32 x 32 -> 64 multiply.
#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <cstddef>

#include "crypto/argon2_block_2x64.h"
#include "crypto/argon2_block_vectors.h"
#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

struct Wasm128 {
  using Vector = v128_t;
  static constexpr std::size_t kWords = 2;

  static Vector load(const Vector* p) { return wasm_v128_load(p); }
  static void store(Vector* p, Vector v) { wasm_v128_store(p, v); }
  static Vector xor_(Vector a, Vector b) { return wasm_v128_xor(a, b); }

  static Vector rotr32(Vector x) { return wasm_i32x4_shuffle(x, x, 1, 0, 3, 2); }
  static Vector rotr24(Vector x) {
    return wasm_i8x16_shuffle(x, x, 3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
  }
  static Vector rotr16(Vector x) {
    return wasm_i8x16_shuffle(x, x, 2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
  }
  static Vector rotr63(Vector x) {
    return wasm_v128_xor(wasm_u64x2_shr(x, 63), wasm_i64x2_add(x, x));
  }

  static Vector mix(Vector a, Vector b) {
    const Vector product = wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(a, a, 0, 2, 0, 2),
                                                       wasm_i32x4_shuffle(b, b, 0, 2, 0, 2));
    return wasm_i64x2_add(wasm_i64x2_add(a, b), wasm_i64x2_add(product, product));
  }
  static Vector ext(Vector a, Vector b) { return wasm_i64x2_shuffle(a, b, 1, 2); }
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Wasm128, vectors::TwoWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Wasm128, vectors::TwoWordLayout>(next, x, y, true, hook);
}

}  // namespace

BlockFunctions wasm128_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __wasm_simd128__
