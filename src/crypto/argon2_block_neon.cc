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

// The steps of the quarter-round in assembly, on the named operands of Neon::quarter (sets
// x0 .. x3, scratch t0 .. t3): a = mix(a, b) two sets at a time (UZP1 gathers the low halves
// of two vectors, UMLAL and UMLAL2 add the product twice), x ^= y, and the rotations.
#define TB_NEON_X(x, k) "%[" #x #k "]"
#define TB_NEON_MIX_TWO(a, b, k, l, la, lb)                                                  \
  "uzp1 %[" #la "].4s, " TB_NEON_X(a, k) ".4s, " TB_NEON_X(a, l) ".4s\n\t"                  \
  "uzp1 %[" #lb "].4s, " TB_NEON_X(b, k) ".4s, " TB_NEON_X(b, l) ".4s\n\t"                  \
  "add " TB_NEON_X(a, k) ".2d, " TB_NEON_X(a, k) ".2d, " TB_NEON_X(b, k) ".2d\n\t"          \
  "add " TB_NEON_X(a, l) ".2d, " TB_NEON_X(a, l) ".2d, " TB_NEON_X(b, l) ".2d\n\t"          \
  "umlal " TB_NEON_X(a, k) ".2d, %[" #la "].2s, %[" #lb "].2s\n\t"                          \
  "umlal2 " TB_NEON_X(a, l) ".2d, %[" #la "].4s, %[" #lb "].4s\n\t"                         \
  "umlal " TB_NEON_X(a, k) ".2d, %[" #la "].2s, %[" #lb "].2s\n\t"                          \
  "umlal2 " TB_NEON_X(a, l) ".2d, %[" #la "].4s, %[" #lb "].4s\n\t"
#define TB_NEON_MIX_SETS(a, b) TB_NEON_MIX_TWO(a, b, 0, 1, t0, t1) TB_NEON_MIX_TWO(a, b, 2, 3, t2, t3)
#define TB_NEON_XOR(x, y, k) "eor " TB_NEON_X(x, k) ".16b, " TB_NEON_X(x, k) ".16b, " TB_NEON_X(y, k) ".16b\n\t"
#define TB_NEON_XOR_SETS(x, y) TB_NEON_XOR(x, y, 0) TB_NEON_XOR(x, y, 1) TB_NEON_XOR(x, y, 2) TB_NEON_XOR(x, y, 3)
#define TB_NEON_REV64(x, k) "rev64 " TB_NEON_X(x, k) ".4s, " TB_NEON_X(x, k) ".4s\n\t"
#define TB_NEON_REV64_SETS(x) TB_NEON_REV64(x, 0) TB_NEON_REV64(x, 1) TB_NEON_REV64(x, 2) TB_NEON_REV64(x, 3)
#define TB_NEON_TBL(x, k, table) "tbl " TB_NEON_X(x, k) ".16b, {" TB_NEON_X(x, k) ".16b}, %[" #table "].16b\n\t"
#define TB_NEON_TBL_SETS(x, table) TB_NEON_TBL(x, 0, table) TB_NEON_TBL(x, 1, table) TB_NEON_TBL(x, 2, table) TB_NEON_TBL(x, 3, table)
// b = rotr63(b ^ c): the XOR into t, then t << 1 with t >> 63 inserted.
#define TB_NEON_ROTR63(b, c, k)                                                               \
  "eor %[t" #k "].16b, " TB_NEON_X(b, k) ".16b, " TB_NEON_X(c, k) ".16b\n\t"                \
  "shl " TB_NEON_X(b, k) ".2d, %[t" #k "].2d, #1\n\t"                                        \
  "sri " TB_NEON_X(b, k) ".2d, %[t" #k "].2d, #63\n\t"
#define TB_NEON_ROTR63_SETS(b, c) TB_NEON_ROTR63(b, c, 0) TB_NEON_ROTR63(b, c, 1) TB_NEON_ROTR63(b, c, 2) TB_NEON_ROTR63(b, c, 3)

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

  // The whole quarter-round on the four sets in one block of assembly: written as the steps
  // above, Clang spills some of the sixteen working vectors between the steps and reloads them.
  // Here they stay in registers, with four scratch vectors for the low halves and rotr63.
  template <class S>
  static void quarter(S& s) {
    static const std::uint8_t kRotr24[16] = {3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10};
    static const std::uint8_t kRotr16[16] = {2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9};
    uint32x4_t t0, t1, t2, t3;
    asm(TB_NEON_MIX_SETS(a, b) TB_NEON_XOR_SETS(d, a) TB_NEON_REV64_SETS(d)    //
        TB_NEON_MIX_SETS(c, d) TB_NEON_XOR_SETS(b, c) TB_NEON_TBL_SETS(b, k24)  //
        TB_NEON_MIX_SETS(a, b) TB_NEON_XOR_SETS(d, a) TB_NEON_TBL_SETS(d, k16)  //
        TB_NEON_MIX_SETS(c, d) TB_NEON_ROTR63_SETS(b, c)
        : [a0] "+w"(s.a[0]), [a1] "+w"(s.a[1]), [a2] "+w"(s.a[2]), [a3] "+w"(s.a[3]),
          [b0] "+w"(s.b[0]), [b1] "+w"(s.b[1]), [b2] "+w"(s.b[2]), [b3] "+w"(s.b[3]),
          [c0] "+w"(s.c[0]), [c1] "+w"(s.c[1]), [c2] "+w"(s.c[2]), [c3] "+w"(s.c[3]),
          [d0] "+w"(s.d[0]), [d1] "+w"(s.d[1]), [d2] "+w"(s.d[2]), [d3] "+w"(s.d[3]),
          [t0] "=&w"(t0), [t1] "=&w"(t1), [t2] "=&w"(t2), [t3] "=&w"(t3)
        : [k24] "w"(vld1q_u8(kRotr24)), [k16] "w"(vld1q_u8(kRotr16))
        : "memory");
  }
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
