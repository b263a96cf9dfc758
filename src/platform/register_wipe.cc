// wipe_vector_registers per architecture. x86-64: every xmm, ymm and zmm register and the
// AVX-512 mask registers are the caller's to save. arm64: v0-v7 and v16-v31 whole, and the upper
// halves of v8-v15, whose lower halves (d8-d15) a callee must preserve. armv7: d0-d7 and, where
// the FPU has 32 of them, d16-d31; d8-d15 are preserved. The instruction set is checked once.
#include "platform/register_wipe.h"

#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(__arm__) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace tindlebox {

#if defined(__x86_64__)

namespace {

// Every instruction below clears xmm0-15 at least.
#define TB_XMM_CLOBBERS                                                                    \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", \
      "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"

enum class VectorUnit { sse, avx, avx512 };

// AVX and AVX-512 count only when the kernel saves their state (XCR0): the x87/SSE/AVX bits
// (0x6), and for AVX-512 the mask, upper-ZMM and high-ZMM bits as well (0xe0).
VectorUnit detect_vector_unit() noexcept {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return VectorUnit::sse;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return VectorUnit::sse;
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__ __volatile__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 0x6) != 0x6) return VectorUnit::sse;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX512F) != 0 &&
      (xcr0_low & 0xe6) == 0xe6) {
    return VectorUnit::avx512;
  }
  return VectorUnit::avx;
}

}  // namespace

[[gnu::noinline]] void wipe_vector_registers() noexcept {
  static const VectorUnit unit = detect_vector_unit();
  switch (unit) {
    case VectorUnit::avx512:
      // vzeroall clears zmm0-15 whole; zmm16-31 and k0-k7 need their own instructions (the
      // 16-bit kxor clears a mask register's upper bits too).
      __asm__ __volatile__(
          "vzeroall\n\t"
          "vpxord %%zmm16, %%zmm16, %%zmm16\n\t"
          "vpxord %%zmm17, %%zmm17, %%zmm17\n\t"
          "vpxord %%zmm18, %%zmm18, %%zmm18\n\t"
          "vpxord %%zmm19, %%zmm19, %%zmm19\n\t"
          "vpxord %%zmm20, %%zmm20, %%zmm20\n\t"
          "vpxord %%zmm21, %%zmm21, %%zmm21\n\t"
          "vpxord %%zmm22, %%zmm22, %%zmm22\n\t"
          "vpxord %%zmm23, %%zmm23, %%zmm23\n\t"
          "vpxord %%zmm24, %%zmm24, %%zmm24\n\t"
          "vpxord %%zmm25, %%zmm25, %%zmm25\n\t"
          "vpxord %%zmm26, %%zmm26, %%zmm26\n\t"
          "vpxord %%zmm27, %%zmm27, %%zmm27\n\t"
          "vpxord %%zmm28, %%zmm28, %%zmm28\n\t"
          "vpxord %%zmm29, %%zmm29, %%zmm29\n\t"
          "vpxord %%zmm30, %%zmm30, %%zmm30\n\t"
          "vpxord %%zmm31, %%zmm31, %%zmm31\n\t"
          "kxorw %%k0, %%k0, %%k0\n\t"
          "kxorw %%k1, %%k1, %%k1\n\t"
          "kxorw %%k2, %%k2, %%k2\n\t"
          "kxorw %%k3, %%k3, %%k3\n\t"
          "kxorw %%k4, %%k4, %%k4\n\t"
          "kxorw %%k5, %%k5, %%k5\n\t"
          "kxorw %%k6, %%k6, %%k6\n\t"
          "kxorw %%k7, %%k7, %%k7" ::
              : TB_XMM_CLOBBERS, "memory");
      break;
    case VectorUnit::avx:
      __asm__ __volatile__("vzeroall" ::: TB_XMM_CLOBBERS, "memory");
      break;
    case VectorUnit::sse:
      __asm__ __volatile__(
          "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
          "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
          "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
          "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
          "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
          "pxor %%xmm15, %%xmm15" ::
              : TB_XMM_CLOBBERS, "memory");
      break;
  }
}

#undef TB_XMM_CLOBBERS

#elif defined(__aarch64__)

[[gnu::noinline]] void wipe_vector_registers() noexcept {
  // Writing a V register clears the rest of its SVE Z register as well.
  __asm__ __volatile__(
      "movi v0.16b, #0\n\tmovi v1.16b, #0\n\tmovi v2.16b, #0\n\tmovi v3.16b, #0\n\t"
      "movi v4.16b, #0\n\tmovi v5.16b, #0\n\tmovi v6.16b, #0\n\tmovi v7.16b, #0\n\t"
      "mov v8.d[1], xzr\n\tmov v9.d[1], xzr\n\tmov v10.d[1], xzr\n\tmov v11.d[1], xzr\n\t"
      "mov v12.d[1], xzr\n\tmov v13.d[1], xzr\n\tmov v14.d[1], xzr\n\tmov v15.d[1], xzr\n\t"
      "movi v16.16b, #0\n\tmovi v17.16b, #0\n\tmovi v18.16b, #0\n\tmovi v19.16b, #0\n\t"
      "movi v20.16b, #0\n\tmovi v21.16b, #0\n\tmovi v22.16b, #0\n\tmovi v23.16b, #0\n\t"
      "movi v24.16b, #0\n\tmovi v25.16b, #0\n\tmovi v26.16b, #0\n\tmovi v27.16b, #0\n\t"
      "movi v28.16b, #0\n\tmovi v29.16b, #0\n\tmovi v30.16b, #0\n\tmovi v31.16b, #0" ::
          : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20",
            "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "memory");
}

#elif defined(__arm__) && defined(__ARM_FP)

namespace {

bool has_32_double_registers() noexcept {
#if defined(__ARM_NEON)
  return true;  // NEON means 32 of them
#elif defined(__linux__)
  constexpr unsigned long kHwcapVfpD32 = 1ul << 19;  // HWCAP_VFPD32
  return (getauxval(AT_HWCAP) & kHwcapVfpD32) != 0;
#else
  return false;
#endif
}

}  // namespace

[[gnu::noinline]] void wipe_vector_registers() noexcept {
  static const bool d32 = has_32_double_registers();
  const unsigned zero = 0;
  __asm__ __volatile__(
      "vmov d0, %0, %0\n\tvmov d1, %0, %0\n\tvmov d2, %0, %0\n\tvmov d3, %0, %0\n\t"
      "vmov d4, %0, %0\n\tvmov d5, %0, %0\n\tvmov d6, %0, %0\n\tvmov d7, %0, %0"
      :
      : "r"(zero)
      : "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "memory");
  if (d32) {
    // The assembler is told of the upper bank here only: the build may target 16 registers.
    __asm__ __volatile__(
        ".fpu vfpv3\n\t"
        "vmov d16, %0, %0\n\tvmov d17, %0, %0\n\tvmov d18, %0, %0\n\tvmov d19, %0, %0\n\t"
        "vmov d20, %0, %0\n\tvmov d21, %0, %0\n\tvmov d22, %0, %0\n\tvmov d23, %0, %0\n\t"
        "vmov d24, %0, %0\n\tvmov d25, %0, %0\n\tvmov d26, %0, %0\n\tvmov d27, %0, %0\n\t"
        "vmov d28, %0, %0\n\tvmov d29, %0, %0\n\tvmov d30, %0, %0\n\tvmov d31, %0, %0"
        :
        : "r"(zero)
        : "memory");
  }
}

#else

void wipe_vector_registers() noexcept {}

#endif

}  // namespace tindlebox
