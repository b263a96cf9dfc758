// G on NEON (always present on aarch64): the two-word plan of argon2_block_2x64.h on NEON
// vectors, the diagonal step's word pairs made with EXT.
#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstdint>

#include "crypto/argon2_block_2x64.h"
#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

struct Neon {
  using Vector = uint64x2_t;

  static Vector load(const Vector* p) {
    return vld1q_u64(reinterpret_cast<const std::uint64_t*>(p));
  }
  static void store(Vector* p, Vector v) { vst1q_u64(reinterpret_cast<std::uint64_t*>(p), v); }
  static Vector xor_(Vector a, Vector b) { return veorq_u64(a, b); }

  static Vector rotr32(Vector x) {
    return vreinterpretq_u64_u32(vrev64q_u32(vreinterpretq_u32_u64(x)));
  }
  static Vector rotr24(Vector x) {
    static const std::uint8_t kBytes[16] = {3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10};
    return vreinterpretq_u64_u8(vqtbl1q_u8(vreinterpretq_u8_u64(x), vld1q_u8(kBytes)));
  }
  static Vector rotr16(Vector x) {
    static const std::uint8_t kBytes[16] = {2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9};
    return vreinterpretq_u64_u8(vqtbl1q_u8(vreinterpretq_u8_u64(x), vld1q_u8(kBytes)));
  }
  static Vector rotr63(Vector x) { return vsriq_n_u64(vshlq_n_u64(x, 1), x, 63); }

  static Vector mix(Vector a, Vector b) {
    const Vector product = vmull_u32(vmovn_u64(a), vmovn_u64(b));
    return vaddq_u64(vaddq_u64(a, b), vaddq_u64(product, product));
  }
  static Vector ext(Vector a, Vector b) { return vextq_u64(a, b, 1); }
};

void compress(Block& next, const Block& x, const Block& y) {
  two_words::compress_into<Neon>(next, x, y, false);
}
void compress_xor(Block& next, const Block& x, const Block& y) {
  two_words::compress_into<Neon>(next, x, y, true);
}

}  // namespace

BlockFunctions neon_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __aarch64__
