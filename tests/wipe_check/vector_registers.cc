// Reading and setting the vector registers with inline assembly, per architecture. On x86-64
// the widest registers the CPU and its kernel enable are read whole (zmm with AVX-512, else
// ymm, else xmm); on arm64 v0-v31; on armv7 d0-d15 and, where the FPU has them, d16-d31.
#include "wipe_check/vector_registers.h"

#include <algorithm>
#include <cstring>

#if defined(__arm__) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace tindlebox::wipe_check {
namespace {

// What fills the registers: no secret has this shape.
alignas(64) constexpr std::uint8_t kFiller[256] = {0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a,
                                                   0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};

#if defined(__x86_64__)
enum class Unit { sse, avx, avx512, avx512bw };
Unit unit() noexcept {
  static const Unit found = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return Unit::avx512bw;
    if (__builtin_cpu_supports("avx512f")) return Unit::avx512;
    if (__builtin_cpu_supports("avx")) return Unit::avx;
    return Unit::sse;
  }();
  return found;
}
#elif defined(__arm__)
bool has_d32() noexcept {
#if defined(__ARM_NEON)
  return true;
#else
  return (getauxval(AT_HWCAP) & (1ul << 19)) != 0;  // HWCAP_VFPD32
#endif
}
#endif

}  // namespace

#if defined(__x86_64__)

[[gnu::noinline]] void read_vector_registers(VectorFile& file) noexcept {
  std::uint8_t* const out = file.bytes.data();
  switch (unit()) {
    case Unit::avx512bw:
    case Unit::avx512:
      __asm__ __volatile__(
          "vmovdqu64 %%zmm0, 0(%0)\n\t"
          "vmovdqu64 %%zmm1, 64(%0)\n\t"
          "vmovdqu64 %%zmm2, 128(%0)\n\t"
          "vmovdqu64 %%zmm3, 192(%0)\n\t"
          "vmovdqu64 %%zmm4, 256(%0)\n\t"
          "vmovdqu64 %%zmm5, 320(%0)\n\t"
          "vmovdqu64 %%zmm6, 384(%0)\n\t"
          "vmovdqu64 %%zmm7, 448(%0)\n\t"
          "vmovdqu64 %%zmm8, 512(%0)\n\t"
          "vmovdqu64 %%zmm9, 576(%0)\n\t"
          "vmovdqu64 %%zmm10, 640(%0)\n\t"
          "vmovdqu64 %%zmm11, 704(%0)\n\t"
          "vmovdqu64 %%zmm12, 768(%0)\n\t"
          "vmovdqu64 %%zmm13, 832(%0)\n\t"
          "vmovdqu64 %%zmm14, 896(%0)\n\t"
          "vmovdqu64 %%zmm15, 960(%0)\n\t"
          "vmovdqu64 %%zmm16, 1024(%0)\n\t"
          "vmovdqu64 %%zmm17, 1088(%0)\n\t"
          "vmovdqu64 %%zmm18, 1152(%0)\n\t"
          "vmovdqu64 %%zmm19, 1216(%0)\n\t"
          "vmovdqu64 %%zmm20, 1280(%0)\n\t"
          "vmovdqu64 %%zmm21, 1344(%0)\n\t"
          "vmovdqu64 %%zmm22, 1408(%0)\n\t"
          "vmovdqu64 %%zmm23, 1472(%0)\n\t"
          "vmovdqu64 %%zmm24, 1536(%0)\n\t"
          "vmovdqu64 %%zmm25, 1600(%0)\n\t"
          "vmovdqu64 %%zmm26, 1664(%0)\n\t"
          "vmovdqu64 %%zmm27, 1728(%0)\n\t"
          "vmovdqu64 %%zmm28, 1792(%0)\n\t"
          "vmovdqu64 %%zmm29, 1856(%0)\n\t"
          "vmovdqu64 %%zmm30, 1920(%0)\n\t"
          "vmovdqu64 %%zmm31, 1984(%0)\n\t"
          :
          : "r"(out)
          : "memory");
      // The mask registers are 64 bits wide with AVX512BW, 16 without.
      if (unit() == Unit::avx512bw) {
        __asm__ __volatile__(
            "kmovq %%k0, 0(%0)\n\tkmovq %%k1, 8(%0)\n\tkmovq %%k2, 16(%0)\n\t"
            "kmovq %%k3, 24(%0)\n\tkmovq %%k4, 32(%0)\n\tkmovq %%k5, 40(%0)\n\t"
            "kmovq %%k6, 48(%0)\n\tkmovq %%k7, 56(%0)"
            :
            : "r"(out + 2048)
            : "memory");
      } else {
        __asm__ __volatile__(
            "kmovw %%k0, 0(%0)\n\tkmovw %%k1, 8(%0)\n\tkmovw %%k2, 16(%0)\n\t"
            "kmovw %%k3, 24(%0)\n\tkmovw %%k4, 32(%0)\n\tkmovw %%k5, 40(%0)\n\t"
            "kmovw %%k6, 48(%0)\n\tkmovw %%k7, 56(%0)"
            :
            : "r"(out + 2048)
            : "memory");
      }
      file.size = kVectorFileBytes;
      break;
    case Unit::avx:
      __asm__ __volatile__(
          "vmovdqu %%ymm0, 0(%0)\n\t"
          "vmovdqu %%ymm1, 32(%0)\n\t"
          "vmovdqu %%ymm2, 64(%0)\n\t"
          "vmovdqu %%ymm3, 96(%0)\n\t"
          "vmovdqu %%ymm4, 128(%0)\n\t"
          "vmovdqu %%ymm5, 160(%0)\n\t"
          "vmovdqu %%ymm6, 192(%0)\n\t"
          "vmovdqu %%ymm7, 224(%0)\n\t"
          "vmovdqu %%ymm8, 256(%0)\n\t"
          "vmovdqu %%ymm9, 288(%0)\n\t"
          "vmovdqu %%ymm10, 320(%0)\n\t"
          "vmovdqu %%ymm11, 352(%0)\n\t"
          "vmovdqu %%ymm12, 384(%0)\n\t"
          "vmovdqu %%ymm13, 416(%0)\n\t"
          "vmovdqu %%ymm14, 448(%0)\n\t"
          "vmovdqu %%ymm15, 480(%0)\n\t"
          :
          : "r"(out)
          : "memory");
      file.size = 16 * 32;
      break;
    case Unit::sse:
      __asm__ __volatile__(
          "movdqu %%xmm0, 0(%0)\n\t"
          "movdqu %%xmm1, 16(%0)\n\t"
          "movdqu %%xmm2, 32(%0)\n\t"
          "movdqu %%xmm3, 48(%0)\n\t"
          "movdqu %%xmm4, 64(%0)\n\t"
          "movdqu %%xmm5, 80(%0)\n\t"
          "movdqu %%xmm6, 96(%0)\n\t"
          "movdqu %%xmm7, 112(%0)\n\t"
          "movdqu %%xmm8, 128(%0)\n\t"
          "movdqu %%xmm9, 144(%0)\n\t"
          "movdqu %%xmm10, 160(%0)\n\t"
          "movdqu %%xmm11, 176(%0)\n\t"
          "movdqu %%xmm12, 192(%0)\n\t"
          "movdqu %%xmm13, 208(%0)\n\t"
          "movdqu %%xmm14, 224(%0)\n\t"
          "movdqu %%xmm15, 240(%0)\n\t"
          :
          : "r"(out)
          : "memory");
      file.size = 16 * 16;
      break;
  }
}

[[gnu::noinline]] void fill_vector_registers() noexcept {
  switch (unit()) {
    case Unit::avx512bw:
    case Unit::avx512:
      __asm__ __volatile__(
          "vmovdqu64 (%0), %%zmm0\n\t"
          "vmovdqu64 (%0), %%zmm1\n\t"
          "vmovdqu64 (%0), %%zmm2\n\t"
          "vmovdqu64 (%0), %%zmm3\n\t"
          "vmovdqu64 (%0), %%zmm4\n\t"
          "vmovdqu64 (%0), %%zmm5\n\t"
          "vmovdqu64 (%0), %%zmm6\n\t"
          "vmovdqu64 (%0), %%zmm7\n\t"
          "vmovdqu64 (%0), %%zmm8\n\t"
          "vmovdqu64 (%0), %%zmm9\n\t"
          "vmovdqu64 (%0), %%zmm10\n\t"
          "vmovdqu64 (%0), %%zmm11\n\t"
          "vmovdqu64 (%0), %%zmm12\n\t"
          "vmovdqu64 (%0), %%zmm13\n\t"
          "vmovdqu64 (%0), %%zmm14\n\t"
          "vmovdqu64 (%0), %%zmm15\n\t"
          "vmovdqu64 (%0), %%zmm16\n\t"
          "vmovdqu64 (%0), %%zmm17\n\t"
          "vmovdqu64 (%0), %%zmm18\n\t"
          "vmovdqu64 (%0), %%zmm19\n\t"
          "vmovdqu64 (%0), %%zmm20\n\t"
          "vmovdqu64 (%0), %%zmm21\n\t"
          "vmovdqu64 (%0), %%zmm22\n\t"
          "vmovdqu64 (%0), %%zmm23\n\t"
          "vmovdqu64 (%0), %%zmm24\n\t"
          "vmovdqu64 (%0), %%zmm25\n\t"
          "vmovdqu64 (%0), %%zmm26\n\t"
          "vmovdqu64 (%0), %%zmm27\n\t"
          "vmovdqu64 (%0), %%zmm28\n\t"
          "vmovdqu64 (%0), %%zmm29\n\t"
          "vmovdqu64 (%0), %%zmm30\n\t"
          "vmovdqu64 (%0), %%zmm31\n\t"
          "kxorw %%k0, %%k0, %%k0\n\tkxorw %%k1, %%k1, %%k1\n\t"
          "kxorw %%k2, %%k2, %%k2\n\tkxorw %%k3, %%k3, %%k3\n\t"
          "kxorw %%k4, %%k4, %%k4\n\tkxorw %%k5, %%k5, %%k5\n\t"
          "kxorw %%k6, %%k6, %%k6\n\tkxorw %%k7, %%k7, %%k7"
          :
          : "r"(kFiller)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      break;
    case Unit::avx:
      __asm__ __volatile__(
          "vmovdqu (%0), %%ymm0\n\t"
          "vmovdqu (%0), %%ymm1\n\t"
          "vmovdqu (%0), %%ymm2\n\t"
          "vmovdqu (%0), %%ymm3\n\t"
          "vmovdqu (%0), %%ymm4\n\t"
          "vmovdqu (%0), %%ymm5\n\t"
          "vmovdqu (%0), %%ymm6\n\t"
          "vmovdqu (%0), %%ymm7\n\t"
          "vmovdqu (%0), %%ymm8\n\t"
          "vmovdqu (%0), %%ymm9\n\t"
          "vmovdqu (%0), %%ymm10\n\t"
          "vmovdqu (%0), %%ymm11\n\t"
          "vmovdqu (%0), %%ymm12\n\t"
          "vmovdqu (%0), %%ymm13\n\t"
          "vmovdqu (%0), %%ymm14\n\t"
          "vmovdqu (%0), %%ymm15\n\t"
          :
          : "r"(kFiller)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      break;
    case Unit::sse:
      __asm__ __volatile__(
          "movdqu (%0), %%xmm0\n\t"
          "movdqu (%0), %%xmm1\n\t"
          "movdqu (%0), %%xmm2\n\t"
          "movdqu (%0), %%xmm3\n\t"
          "movdqu (%0), %%xmm4\n\t"
          "movdqu (%0), %%xmm5\n\t"
          "movdqu (%0), %%xmm6\n\t"
          "movdqu (%0), %%xmm7\n\t"
          "movdqu (%0), %%xmm8\n\t"
          "movdqu (%0), %%xmm9\n\t"
          "movdqu (%0), %%xmm10\n\t"
          "movdqu (%0), %%xmm11\n\t"
          "movdqu (%0), %%xmm12\n\t"
          "movdqu (%0), %%xmm13\n\t"
          "movdqu (%0), %%xmm14\n\t"
          "movdqu (%0), %%xmm15\n\t"
          :
          : "r"(kFiller)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      break;
  }
}

[[gnu::noinline]] void plant_in_highest_register(std::span<const std::uint8_t> secret) noexcept {
  alignas(64) std::uint8_t wide[64] = {};
  std::memcpy(wide, secret.data(), std::min(secret.size(), sizeof wide));
  switch (unit()) {
    case Unit::avx512bw:
    case Unit::avx512:
      __asm__ __volatile__("vmovdqu64 (%0), %%zmm31" : : "r"(wide) : "memory");
      break;
    case Unit::avx:
      __asm__ __volatile__("vmovdqu (%0), %%ymm15" : : "r"(wide) : "xmm15", "memory");
      break;
    case Unit::sse:
      __asm__ __volatile__("movdqu (%0), %%xmm15" : : "r"(wide) : "xmm15", "memory");
      break;
  }
  std::memset(wide, 0, sizeof wide);
  __asm__ __volatile__("" : : "r"(wide) : "memory");
}

[[gnu::noinline]] void set_every_register(std::uint8_t value) noexcept {
  alignas(64) std::uint8_t wide[64];
  std::memset(wide, value, sizeof wide);
  switch (unit()) {
    case Unit::avx512bw:
    case Unit::avx512:
      __asm__ __volatile__(
          "vmovdqu64 (%0), %%zmm0\n\tvmovdqu64 (%0), %%zmm1\n\tvmovdqu64 (%0), %%zmm2\n\t"
          "vmovdqu64 (%0), %%zmm3\n\tvmovdqu64 (%0), %%zmm4\n\tvmovdqu64 (%0), %%zmm5\n\t"
          "vmovdqu64 (%0), %%zmm6\n\tvmovdqu64 (%0), %%zmm7\n\tvmovdqu64 (%0), %%zmm8\n\t"
          "vmovdqu64 (%0), %%zmm9\n\tvmovdqu64 (%0), %%zmm10\n\tvmovdqu64 (%0), %%zmm11\n\t"
          "vmovdqu64 (%0), %%zmm12\n\tvmovdqu64 (%0), %%zmm13\n\tvmovdqu64 (%0), %%zmm14\n\t"
          "vmovdqu64 (%0), %%zmm15\n\tvmovdqu64 (%0), %%zmm16\n\tvmovdqu64 (%0), %%zmm17\n\t"
          "vmovdqu64 (%0), %%zmm18\n\tvmovdqu64 (%0), %%zmm19\n\tvmovdqu64 (%0), %%zmm20\n\t"
          "vmovdqu64 (%0), %%zmm21\n\tvmovdqu64 (%0), %%zmm22\n\tvmovdqu64 (%0), %%zmm23\n\t"
          "vmovdqu64 (%0), %%zmm24\n\tvmovdqu64 (%0), %%zmm25\n\tvmovdqu64 (%0), %%zmm26\n\t"
          "vmovdqu64 (%0), %%zmm27\n\tvmovdqu64 (%0), %%zmm28\n\tvmovdqu64 (%0), %%zmm29\n\t"
          "vmovdqu64 (%0), %%zmm30\n\tvmovdqu64 (%0), %%zmm31"
          :
          : "r"(wide)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      if (unit() == Unit::avx512bw) {
        __asm__ __volatile__(
            "kxnorq %%k0, %%k0, %%k0\n\tkxnorq %%k1, %%k1, %%k1\n\tkxnorq %%k2, %%k2, %%k2\n\t"
            "kxnorq %%k3, %%k3, %%k3\n\tkxnorq %%k4, %%k4, %%k4\n\tkxnorq %%k5, %%k5, %%k5\n\t"
            "kxnorq %%k6, %%k6, %%k6\n\tkxnorq %%k7, %%k7, %%k7" ::
                : "memory");
      } else {
        __asm__ __volatile__(
            "kxnorw %%k0, %%k0, %%k0\n\tkxnorw %%k1, %%k1, %%k1\n\tkxnorw %%k2, %%k2, %%k2\n\t"
            "kxnorw %%k3, %%k3, %%k3\n\tkxnorw %%k4, %%k4, %%k4\n\tkxnorw %%k5, %%k5, %%k5\n\t"
            "kxnorw %%k6, %%k6, %%k6\n\tkxnorw %%k7, %%k7, %%k7" ::
                : "memory");
      }
      break;
    case Unit::avx:
      __asm__ __volatile__(
          "vmovdqu (%0), %%ymm0\n\tvmovdqu (%0), %%ymm1\n\tvmovdqu (%0), %%ymm2\n\t"
          "vmovdqu (%0), %%ymm3\n\tvmovdqu (%0), %%ymm4\n\tvmovdqu (%0), %%ymm5\n\t"
          "vmovdqu (%0), %%ymm6\n\tvmovdqu (%0), %%ymm7\n\tvmovdqu (%0), %%ymm8\n\t"
          "vmovdqu (%0), %%ymm9\n\tvmovdqu (%0), %%ymm10\n\tvmovdqu (%0), %%ymm11\n\t"
          "vmovdqu (%0), %%ymm12\n\tvmovdqu (%0), %%ymm13\n\tvmovdqu (%0), %%ymm14\n\t"
          "vmovdqu (%0), %%ymm15"
          :
          : "r"(wide)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      break;
    case Unit::sse:
      __asm__ __volatile__(
          "movdqu (%0), %%xmm0\n\tmovdqu (%0), %%xmm1\n\tmovdqu (%0), %%xmm2\n\t"
          "movdqu (%0), %%xmm3\n\tmovdqu (%0), %%xmm4\n\tmovdqu (%0), %%xmm5\n\t"
          "movdqu (%0), %%xmm6\n\tmovdqu (%0), %%xmm7\n\tmovdqu (%0), %%xmm8\n\t"
          "movdqu (%0), %%xmm9\n\tmovdqu (%0), %%xmm10\n\tmovdqu (%0), %%xmm11\n\t"
          "movdqu (%0), %%xmm12\n\tmovdqu (%0), %%xmm13\n\tmovdqu (%0), %%xmm14\n\t"
          "movdqu (%0), %%xmm15"
          :
          : "r"(wide)
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
      break;
  }
}

bool callee_may_change(std::size_t) noexcept { return true; }

std::span<const std::uint8_t> mask_registers(const VectorFile& file) noexcept {
  if (unit() != Unit::avx512bw && unit() != Unit::avx512) return {};
  return std::span(file.bytes).subspan(32 * 64, 8 * 8);
}

const char* vector_file_name() noexcept {
  switch (unit()) {
    case Unit::avx512bw:
    case Unit::avx512:
      return "zmm0-31, k0-7";
    case Unit::avx:
      return "ymm0-15";
    case Unit::sse:
      break;
  }
  return "xmm0-15";
}

#elif defined(__aarch64__)

[[gnu::noinline]] void read_vector_registers(VectorFile& file) noexcept {
  std::uint8_t* out = file.bytes.data();
  __asm__ __volatile__(
      "st1 {v0.16b, v1.16b, v2.16b, v3.16b}, [%0], #64\n\t"
      "st1 {v4.16b, v5.16b, v6.16b, v7.16b}, [%0], #64\n\t"
      "st1 {v8.16b, v9.16b, v10.16b, v11.16b}, [%0], #64\n\t"
      "st1 {v12.16b, v13.16b, v14.16b, v15.16b}, [%0], #64\n\t"
      "st1 {v16.16b, v17.16b, v18.16b, v19.16b}, [%0], #64\n\t"
      "st1 {v20.16b, v21.16b, v22.16b, v23.16b}, [%0], #64\n\t"
      "st1 {v24.16b, v25.16b, v26.16b, v27.16b}, [%0], #64\n\t"
      "st1 {v28.16b, v29.16b, v30.16b, v31.16b}, [%0], #64\n\t"
      : "+r"(out)
      :
      : "memory");
  file.size = 32 * 16;
}

// d8-d15 (the lower halves of v8-v15) are the caller's to keep: only their upper halves, which
// a callee may leave changed, are set.
[[gnu::noinline]] void fill_vector_registers() noexcept {
  const std::uint64_t filler = 0x5a5a5a5a5a5a5a5aull;
  __asm__ __volatile__(
      "ld1 {v0.16b, v1.16b, v2.16b, v3.16b}, [%0]\n\t"
      "ld1 {v4.16b, v5.16b, v6.16b, v7.16b}, [%0]\n\t"
      "ld1 {v16.16b, v17.16b, v18.16b, v19.16b}, [%0]\n\t"
      "ld1 {v20.16b, v21.16b, v22.16b, v23.16b}, [%0]\n\t"
      "ld1 {v24.16b, v25.16b, v26.16b, v27.16b}, [%0]\n\t"
      "ld1 {v28.16b, v29.16b, v30.16b, v31.16b}, [%0]\n\t"
      "mov v8.d[1], %1\n\t"
      "mov v9.d[1], %1\n\t"
      "mov v10.d[1], %1\n\t"
      "mov v11.d[1], %1\n\t"
      "mov v12.d[1], %1\n\t"
      "mov v13.d[1], %1\n\t"
      "mov v14.d[1], %1\n\t"
      "mov v15.d[1], %1\n\t"
      :
      : "r"(kFiller), "r"(filler)
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21",
        "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "memory");
}

[[gnu::noinline]] void plant_in_highest_register(std::span<const std::uint8_t> secret) noexcept {
  alignas(16) std::uint8_t wide[16] = {};
  std::memcpy(wide, secret.data(), std::min(secret.size(), sizeof wide));
  __asm__ __volatile__("ld1 {v31.16b}, [%0]" : : "r"(wide) : "v31", "memory");
  std::memset(wide, 0, sizeof wide);
  __asm__ __volatile__("" : : "r"(wide) : "memory");
}

[[gnu::noinline]] void set_every_register(std::uint8_t value) noexcept {
  alignas(16) std::uint8_t wide[16];
  std::memset(wide, value, sizeof wide);
  std::uint64_t half = 0;
  std::memcpy(&half, wide, sizeof half);
  __asm__ __volatile__(
      "ld1r {v0.2d}, [%0]\n\tmov v1.16b, v0.16b\n\tmov v2.16b, v0.16b\n\t"
      "mov v3.16b, v0.16b\n\tmov v4.16b, v0.16b\n\tmov v5.16b, v0.16b\n\t"
      "mov v6.16b, v0.16b\n\tmov v7.16b, v0.16b\n\t"
      "mov v16.16b, v0.16b\n\tmov v17.16b, v0.16b\n\tmov v18.16b, v0.16b\n\t"
      "mov v19.16b, v0.16b\n\tmov v20.16b, v0.16b\n\tmov v21.16b, v0.16b\n\t"
      "mov v22.16b, v0.16b\n\tmov v23.16b, v0.16b\n\tmov v24.16b, v0.16b\n\t"
      "mov v25.16b, v0.16b\n\tmov v26.16b, v0.16b\n\tmov v27.16b, v0.16b\n\t"
      "mov v28.16b, v0.16b\n\tmov v29.16b, v0.16b\n\tmov v30.16b, v0.16b\n\t"
      "mov v31.16b, v0.16b\n\t"
      "mov v8.d[1], %1\n\tmov v9.d[1], %1\n\tmov v10.d[1], %1\n\tmov v11.d[1], %1\n\t"
      "mov v12.d[1], %1\n\tmov v13.d[1], %1\n\tmov v14.d[1], %1\n\tmov v15.d[1], %1"
      :
      : "r"(wide), "r"(half)
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21",
        "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "memory");
}

// v8-v15 take bytes 128-255 of the file, 16 each; their lower 8 bytes are d8-d15.
bool callee_may_change(std::size_t i) noexcept { return i < 128 || i >= 256 || i % 16 >= 8; }

std::span<const std::uint8_t> mask_registers(const VectorFile&) noexcept { return {}; }

const char* vector_file_name() noexcept { return "v0-31"; }

#elif defined(__arm__) && defined(__ARM_FP)

[[gnu::noinline]] void read_vector_registers(VectorFile& file) noexcept {
  std::uint8_t* const out = file.bytes.data();
  __asm__ __volatile__("vstmia %0, {d0-d15}" : : "r"(out) : "memory");
  file.size = 16 * 8;
  if (has_d32()) {
    __asm__ __volatile__(".fpu vfpv3\n\tvstmia %0, {d16-d31}" : : "r"(out + 128) : "memory");
    file.size = 32 * 8;
  }
}

[[gnu::noinline]] void fill_vector_registers() noexcept {
  __asm__ __volatile__("vldmia %0, {d0-d7}"
                       :
                       : "r"(kFiller)
                       : "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "memory");
  if (has_d32()) {
    __asm__ __volatile__(".fpu vfpv3\n\tvldmia %0, {d16-d31}" : : "r"(kFiller) : "memory");
  }
}

[[gnu::noinline]] void plant_in_highest_register(std::span<const std::uint8_t> secret) noexcept {
  alignas(8) std::uint8_t wide[8] = {};
  std::memcpy(wide, secret.data(), std::min(secret.size(), sizeof wide));
  if (has_d32()) {
    __asm__ __volatile__(".fpu vfpv3\n\tvldr d31, [%0]" : : "r"(wide) : "memory");
  } else {
    __asm__ __volatile__("vldr d7, [%0]" : : "r"(wide) : "d7", "memory");
  }
  std::memset(wide, 0, sizeof wide);
  __asm__ __volatile__("" : : "r"(wide) : "memory");
}

[[gnu::noinline]] void set_every_register(std::uint8_t value) noexcept {
  alignas(8) std::uint8_t wide[64];
  std::memset(wide, value, sizeof wide);
  __asm__ __volatile__("vldmia %0, {d0-d7}"
                       :
                       : "r"(wide)
                       : "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "memory");
  if (has_d32()) {
    __asm__ __volatile__(".fpu vfpv3\n\tvldmia %0, {d16-d23}\n\tvldmia %0, {d24-d31}"
                         :
                         : "r"(wide)
                         : "memory");
  }
}

// d8-d15 take bytes 64-127 of the file; a callee must keep them.
bool callee_may_change(std::size_t i) noexcept { return i < 64 || i >= 128; }

std::span<const std::uint8_t> mask_registers(const VectorFile&) noexcept { return {}; }

const char* vector_file_name() noexcept { return has_d32() ? "d0-31" : "d0-15"; }

#else

void read_vector_registers(VectorFile& file) noexcept { file.size = 0; }
void fill_vector_registers() noexcept {}
void plant_in_highest_register(std::span<const std::uint8_t>) noexcept {}
void set_every_register(std::uint8_t) noexcept {}
bool callee_may_change(std::size_t) noexcept { return true; }
std::span<const std::uint8_t> mask_registers(const VectorFile&) noexcept { return {}; }
const char* vector_file_name() noexcept { return "none"; }

#endif

}  // namespace tindlebox::wipe_check
