#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/locked_pages.h"
#include "platform/secret.h"

namespace tindlebox {
namespace {

// The bytes live in a block of the secret pages: a destroyed array leaves that block zeroed
// (the pool keeps the page mapped while other blocks live in it, as the one below does).
TEST(SecretArrayTest, DestructorZeroesTheBytes) {
  const SecretArray<32> neighbour;  // keeps the pool's page in use
  const LockedPageCounts before = locked_page_counts();
  const std::uint8_t* bytes = nullptr;
  {
    SecretArray<32> key;
    bytes = key.data();
    std::memcpy(key.data(), "0123456789abcdef0123456789abcdef", 32);
  }
  if (locked_page_counts().fallbacks != before.fallbacks) GTEST_SKIP() << "no locked pages here";
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(SecretArrayTest, CopiesAreTheirOwnAndMovesHandTheBlockOver) {
  SecretArray<4> a;
  a[0] = 7;
  SecretArray<4> copy(a);
  copy[0] = 8;
  EXPECT_EQ(a[0], 7);
  const std::uint8_t* block = a.data();
  SecretArray<4> moved(std::move(a));
  EXPECT_EQ(moved.data(), block);
  EXPECT_EQ(moved[0], 7);
  a = copy;  // a moved-from array may be assigned to
  EXPECT_EQ(a[0], 8);
}

}  // namespace
}  // namespace tindlebox
