// The 1 KiB memory block of Argon2id and the compression G over two blocks, one flavour per
// instruction set (portable C++, SSSE3, AVX2, AVX-512, NEON, WebAssembly SIMD128). Only argon2id.cc
// and the flavours include this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tindlebox::argon2 {

inline constexpr std::size_t kBlockWords = 128;
inline constexpr std::size_t kBlockBytes = kBlockWords * 8;

// 128 words, each the little-endian reading of 8 bytes of the block; 64-byte aligned so that a
// block is whole cache lines and the vector flavours load it aligned.
struct alignas(64) Block {
  std::uint64_t words[kBlockWords];
};
static_assert(sizeof(Block) == kBlockBytes);

// Told the first word of G's result as soon as it is final, while G still works on the rest:
// the fill finds the next block's reference from it and has it fetched in the meantime.
struct FirstWordHook {
  void (*call)(void* context, std::uint64_t first_word);
  void* context;
};

// next = G(x, y), or next ^= G(x, y). `next` is neither `x` nor `y`. `hook` may be nullptr.
using CompressFunction = void (*)(Block& next, const Block& x, const Block& y,
                                  const FirstWordHook* hook);

// Marks the one body of a flavour's G that serves both entry points: kept out of line, and
// not cloned for each value of its flag either (GCC would otherwise; Clang does not).
#if defined(__clang__)
#define TB_ARGON2_ONE_BODY [[gnu::noinline]]
#else
#define TB_ARGON2_ONE_BODY [[gnu::noipa]]
#endif

struct BlockFunctions {
  CompressFunction compress;
  CompressFunction compress_xor;
};

BlockFunctions portable_block_functions();
#if defined(__x86_64__)
BlockFunctions avx512_block_functions();  // only where the CPU has AVX-512F and VL
BlockFunctions avx2_block_functions();    // only where the CPU has AVX2
BlockFunctions ssse3_block_functions();   // only where the CPU has SSSE3
#endif
#if defined(__aarch64__)
BlockFunctions neon_block_functions();
#endif
#if defined(__wasm_simd128__)
BlockFunctions wasm128_block_functions();
#endif

}  // namespace tindlebox::argon2
