#include <gtest/gtest.h>

#include <cstdint>

#include "bytes/hex.h"

namespace tindlebox {
namespace {

TEST(HexTest, LowercaseHighNibbleFirst) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa0ff");
}

}  // namespace
}  // namespace tindlebox
