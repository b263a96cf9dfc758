// wipe_vector_registers itself: every register a callee may change is planted with a pattern,
// wiped and read back, and must hold zeros only; on AVX-512 the mask registers k0-k7 too, which
// are planted with all their bits set. The mask part is skipped on a CPU without AVX-512.
#include "platform/register_wipe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "wipe_check/vector_registers.h"

namespace tindlebox::wipe_check {
namespace {

// Planted, wiped and read with nothing in between that could touch a vector register.
[[gnu::noinline]] void plant_wipe_read(VectorFile& file, std::uint8_t value) {
  set_every_register(value);
  wipe_vector_registers();
  read_vector_registers(file);
}

TEST(RegisterWipe, ClearsEveryVectorRegisterACalleeMayChange) {
  VectorFile file;
  plant_wipe_read(file, 0xA5);
  if (file.size == 0) GTEST_SKIP() << "no vector registers on this platform";
  std::size_t left = 0;
  for (std::size_t i = 0; i < file.size; ++i) {
    if (callee_may_change(i) && file.bytes[i] != 0) ++left;
  }
  EXPECT_EQ(left, 0u) << "bytes left non-zero in " << vector_file_name();

  // The control: without the wipe the planted bytes are there to be found.
  set_every_register(0xA5);
  read_vector_registers(file);
  std::size_t planted = 0;
  for (std::size_t i = 0; i < file.size; ++i) {
    if (callee_may_change(i) && file.bytes[i] == 0xA5) ++planted;
  }
  EXPECT_GT(planted, file.size / 2);
}

TEST(RegisterWipe, ClearsTheMaskRegistersOnAvx512) {
  VectorFile file;
  set_every_register(0xA5);
  read_vector_registers(file);
  const std::span<const std::uint8_t> masks = mask_registers(file);
  if (masks.empty()) GTEST_SKIP() << "no AVX-512 mask registers on this CPU";
  // All bits set (k0-k7 are 16 or 64 bits wide), so the read shows the planting took.
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(masks[k * 8], 0xFF) << "k" << k << " not planted";

  plant_wipe_read(file, 0xA5);
  for (std::size_t i = 0; i < masks.size(); ++i) {
    EXPECT_EQ(masks[i], 0) << "k" << i / 8 << " byte " << i % 8 << " left after the wipe";
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
