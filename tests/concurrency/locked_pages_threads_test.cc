// The secret pages taken and given back from many threads at once (also under ThreadSanitizer):
// every block is its own, and all come back.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/locked_pages.h"
#include "platform/secret.h"

namespace tindlebox {
namespace {

TEST(LockedPagesThreadsTest, BlocksTakenAndGivenBackFromManyThreads) {
  const LockedPageCounts before = locked_page_counts();
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < 200; ++round) {
        const auto mark = static_cast<std::uint8_t>(t * 31 + round);
        SecretBytes bytes(64 + (round % 5) * 300, mark);
        Key32 key;
        key[0] = mark;
        std::this_thread::yield();
        for (const std::uint8_t b : bytes) failures[t] += b != mark;
        failures[t] += key[0] != mark;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const int f : failures) EXPECT_EQ(f, 0);
  EXPECT_EQ(locked_page_counts().blocks_in_use, before.blocks_in_use);
}

}  // namespace
}  // namespace tindlebox
