// Argon2id's lanes on helper threads, at a small cost so that ThreadSanitizer can watch every
// block pass between the threads at the end of each slice: 4 and 8 lanes, helpers that all
// start or only some, a helper that starts late (so that the calling thread, having waited for
// it, takes both lanes), and several callers at once, each with helpers of its own. Every tag
// must be the one computed on the calling thread alone.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "crypto/argon2id.h"

namespace tindlebox::argon2 {
namespace {

using Tag = std::array<std::uint8_t, 32>;

constexpr std::array<std::uint8_t, 20> kPassword = {'l', 'a', 'n', 'e', 's', ' ', 'o',
                                                    'n', ' ', 't', 'h', 'r', 'e', 'a',
                                                    'd', 's', ' ', '4', '2', '!'};
constexpr std::array<std::uint8_t, 16> kSalt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

Tag tag_of(const Argon2idCost& cost, const Options& options) {
  Tag tag{};
  EXPECT_EQ(hash(tag, {kPassword, kSalt}, cost, options), Status::ok);
  return tag;
}

std::atomic<int> g_starts_left{0};

bool start_some(std::thread& thread, std::function<void()> work) {
  if (g_starts_left.fetch_sub(1) <= 0) return false;
  thread = std::thread(std::move(work));
  return true;
}

TEST(Argon2idThreadsTest, LanesOnHelperThreadsGiveTheOneThreadTag) {
  for (std::uint32_t lanes : {4u, 8u}) {
    const Argon2idCost cost{32 * lanes + 5, 3, lanes};
    Options one;
    one.max_threads = 1;
    const Tag expected = tag_of(cost, one);
    for (int helpers : {-1, 1, 2}) {  // -1: all of them start
      SCOPED_TRACE(std::to_string(lanes) + " lanes, helpers " + std::to_string(helpers));
      Options options;
      options.max_threads = lanes;
      if (helpers >= 0) {
        g_starts_left = helpers;
        options.start_thread = start_some;
      }
      EXPECT_EQ(tag_of(cost, options), expected);
    }
  }
}

std::atomic<int> g_late_ms{0};

bool start_late(std::thread& thread, std::function<void()> work) {
  const int late_ms = g_late_ms.load();
  thread = std::thread([work = std::move(work), late_ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(late_ms));
    work();
  });
  return true;
}

// Two threads on two lanes: a helper held up keeps the caller waiting at the meetings, until
// the caller fills both lanes itself; the helper then only meets. The slices it filled before,
// and those after, must still add up to the one-thread tag.
TEST(Argon2idThreadsTest, AHelperHeldUpLeavesBothLanesToTheCaller) {
  const Argon2idCost cost{2 * 32 + 5, 3, 2};
  Options one;
  one.max_threads = 1;
  const Tag expected = tag_of(cost, one);
  for (int late_ms : {0, 2, 20}) {
    SCOPED_TRACE("helper " + std::to_string(late_ms) + " ms late");
    g_late_ms = late_ms;
    Options options;
    options.max_threads = 2;
    options.start_thread = start_late;
    EXPECT_EQ(tag_of(cost, options), expected);
  }
}

TEST(Argon2idThreadsTest, SeveralCallersAtOnce) {
  const Argon2idCost cost{256, 2, 6};
  Options one;
  one.max_threads = 1;
  const Tag expected = tag_of(cost, one);
  std::vector<Tag> tags(4);
  std::vector<std::thread> callers;
  for (Tag& tag : tags) {
    callers.emplace_back([&tag, cost] {
      Options options;
      options.max_threads = cost.lanes;
      EXPECT_EQ(hash(tag, {kPassword, kSalt}, cost, options), Status::ok);
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (const Tag& tag : tags) EXPECT_EQ(tag, expected);
}

}  // namespace
}  // namespace tindlebox::argon2
