// G on NEON (always present on aarch64): the two-word layout of argon2_block_2x64.h on NEON
// vectors, the diagonal step's word pairs made with EXT, and the multiply of two pairs at once:
// one UZP1 gathers the low halves of two vectors' words, UMLAL and UMLAL2 add the products of
// the lower and the upper halves.
#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "crypto/argon2_block_2x64.h"
#include "crypto/argon2_block_vectors.h"
#include "crypto/argon2_blocks.h"

namespace tindlebox::argon2 {
namespace {

struct Neon {
  using Vector = uint64x2_t;
  static constexpr std::size_t kWords = 2;
  // Clang otherwise keeps the column steps as calls and computes each vector's address.
  static constexpr bool kUnrolled = true;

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
    const uint32x2_t low_a = vmovn_u64(a);
    const uint32x2_t low_b = vmovn_u64(b);
    return vmlal_u32(vmlal_u32(vaddq_u64(a, b), low_a, low_b), low_a, low_b);
  }
  // Four instructions a mix instead of five: the low halves of a0 and a1 in one vector, of b0
  // and b1 in another.
  static void mix_two(Vector& a0, Vector b0, Vector& a1, Vector b1) {
    const uint32x4_t low_a = vuzp1q_u32(vreinterpretq_u32_u64(a0), vreinterpretq_u32_u64(a1));
    const uint32x4_t low_b = vuzp1q_u32(vreinterpretq_u32_u64(b0), vreinterpretq_u32_u64(b1));
    const uint32x2_t low_a0 = vget_low_u32(low_a);
    const uint32x2_t low_b0 = vget_low_u32(low_b);
    a0 = vmlal_u32(vaddq_u64(a0, b0), low_a0, low_b0);
    a1 = vmlal_high_u32(vaddq_u64(a1, b1), low_a, low_b);
    // The second multiply-add of each product in assembly: Clang folds two of the same product
    // into a multiply, a shift and two adds, one instruction more for each.
    asm("umlal %0.2d, %1.2s, %2.2s" : "+w"(a0) : "w"(low_a), "w"(low_b));
    asm("umlal2 %0.2d, %1.4s, %2.4s" : "+w"(a1) : "w"(low_a), "w"(low_b));
  }
  static Vector ext(Vector a, Vector b) { return vextq_u64(a, b, 1); }
};

void compress(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Neon, vectors::TwoWordLayout>(next, x, y, false, hook);
}
void compress_xor(Block& next, const Block& x, const Block& y, const FirstWordHook* hook) {
  vectors::compress_into<Neon, vectors::TwoWordLayout>(next, x, y, true, hook);
}

}  // namespace

BlockFunctions neon_block_functions() { return {compress, compress_xor}; }

}  // namespace tindlebox::argon2

#endif  // __aarch64__
