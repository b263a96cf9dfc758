// G on NEON (always present on aarch64): the two-word layout of argon2_block_2x64.h on NEON
// vectors, the diagonal step's word pairs made with EXT, and the quarter-round in one block of
// assembly that multiplies two pairs at once: one UZP1 gathers the low halves of two vectors'
// words, UMLAL and UMLAL2 add the products of the lower and the upper halves.
#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "crypto/argon2_block_2x64.h"
#include "crypto/argon2_block_vectors.h"
#include "crypto/argon2_blocks.h"

// The quarter-round's steps as assembly text over the operands of Neon::quarter: vector k of
// set x is %[xk] (x = a, b, c, d; k = 0 .. 3), t0 .. t3 are scratch, k24 and k16 the TBL
// tables of rotr24 and rotr16.
// clang-format off
#define TB_NEON_V(x, k) "%[" #x #k "]"
// a_k = a_k + b_k + 2 * low(a_k) * low(b_k) for k and l at once, the low halves in la and lb.
#define TB_NEON_MIX_TWO(a, b, k, l, la, lb)                                        \
  "uzp1 %[" #la "].4s, " TB_NEON_V(a, k) ".4s, " TB_NEON_V(a, l) ".4s\n\t"         \
  "uzp1 %[" #lb "].4s, " TB_NEON_V(b, k) ".4s, " TB_NEON_V(b, l) ".4s\n\t"         \
  "add " TB_NEON_V(a, k) ".2d, " TB_NEON_V(a, k) ".2d, " TB_NEON_V(b, k) ".2d\n\t" \
  "add " TB_NEON_V(a, l) ".2d, " TB_NEON_V(a, l) ".2d, " TB_NEON_V(b, l) ".2d\n\t" \
  "umlal " TB_NEON_V(a, k) ".2d, %[" #la "].2s, %[" #lb "].2s\n\t"                 \
  "umlal2 " TB_NEON_V(a, l) ".2d, %[" #la "].4s, %[" #lb "].4s\n\t"                \
  "umlal " TB_NEON_V(a, k) ".2d, %[" #la "].2s, %[" #lb "].2s\n\t"                 \
  "umlal2 " TB_NEON_V(a, l) ".2d, %[" #la "].4s, %[" #lb "].4s\n\t"
#define TB_NEON_MIX(a, b) TB_NEON_MIX_TWO(a, b, 0, 1, t0, t1) TB_NEON_MIX_TWO(a, b, 2, 3, t2, t3)
// x_k ^= y_k, then x_k = rotr32(x_k) (REV64 of the 32-bit halves) or rotr24 / rotr16 (TBL).
#define TB_NEON_XOR_ONE(x, y, k) \
  "eor " TB_NEON_V(x, k) ".16b, " TB_NEON_V(x, k) ".16b, " TB_NEON_V(y, k) ".16b\n\t"
#define TB_NEON_XOR(x, y)                           \
  TB_NEON_XOR_ONE(x, y, 0) TB_NEON_XOR_ONE(x, y, 1) \
  TB_NEON_XOR_ONE(x, y, 2) TB_NEON_XOR_ONE(x, y, 3)
#define TB_NEON_ROTR32_ONE(x, k) "rev64 " TB_NEON_V(x, k) ".4s, " TB_NEON_V(x, k) ".4s\n\t"
#define TB_NEON_ROTR32(x)                           \
  TB_NEON_ROTR32_ONE(x, 0) TB_NEON_ROTR32_ONE(x, 1) \
  TB_NEON_ROTR32_ONE(x, 2) TB_NEON_ROTR32_ONE(x, 3)
#define TB_NEON_TBL_ONE(x, k, table) \
  "tbl " TB_NEON_V(x, k) ".16b, {" TB_NEON_V(x, k) ".16b}, %[" #table "].16b\n\t"
#define TB_NEON_TBL(x, table)                               \
  TB_NEON_TBL_ONE(x, 0, table) TB_NEON_TBL_ONE(x, 1, table) \
  TB_NEON_TBL_ONE(x, 2, table) TB_NEON_TBL_ONE(x, 3, table)
// b_k = rotr63(b_k ^ c_k): the XOR into t_k, then t_k << 1 with t_k >> 63 inserted.
#define TB_NEON_XOR_ROTR63_ONE(b, c, k)                                      \
  "eor %[t" #k "].16b, " TB_NEON_V(b, k) ".16b, " TB_NEON_V(c, k) ".16b\n\t" \
  "shl " TB_NEON_V(b, k) ".2d, %[t" #k "].2d, #1\n\t"                        \
  "sri " TB_NEON_V(b, k) ".2d, %[t" #k "].2d, #63\n\t"
#define TB_NEON_XOR_ROTR63(b, c)                                  \
  TB_NEON_XOR_ROTR63_ONE(b, c, 0) TB_NEON_XOR_ROTR63_ONE(b, c, 1) \
  TB_NEON_XOR_ROTR63_ONE(b, c, 2) TB_NEON_XOR_ROTR63_ONE(b, c, 3)
// clang-format on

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
  static Vector ext(Vector a, Vector b) { return vextq_u64(a, b, 1); }

  // The quarter-round on all four sets in assembly. Written with intrinsics, Clang 14 spilled
  // some of the sixteen working vectors between the steps and folded the two multiply-adds of
  // one product into a multiply, a shift and two adds; here the vectors stay in registers, with
  // four scratch ones. The memory clobber keeps Clang from hoisting the next rows' loads into
  // the rounds, which raised the number of live vectors beyond the 32 registers.
  template <class S>
  static void quarter(S& s) {
    static const std::uint8_t kRotr24[16] = {3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10};
    static const std::uint8_t kRotr16[16] = {2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9};
    uint32x4_t t0, t1, t2, t3;
    asm(TB_NEON_MIX(a, b) TB_NEON_XOR(d, a) TB_NEON_ROTR32(d)    //
        TB_NEON_MIX(c, d) TB_NEON_XOR(b, c) TB_NEON_TBL(b, k24)  //
        TB_NEON_MIX(a, b) TB_NEON_XOR(d, a) TB_NEON_TBL(d, k16)  //
        TB_NEON_MIX(c, d) TB_NEON_XOR_ROTR63(b, c)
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
