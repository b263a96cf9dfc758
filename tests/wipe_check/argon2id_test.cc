// Argon2id's memory: on every flavour this CPU runs, on one thread and on four, also when the
// helper threads cannot be started, the blocks come back to the allocator wiped whole, and no
// freed block holds the password.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "crypto/argon2id.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

bool no_thread_starts(std::thread&, std::function<void()>) { return false; }

class Argon2idWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
};

TEST_F(Argon2idWipeTest, EveryBlockIsWipedOnEveryFlavourAndThreadCount) {
  const Secrets& s = secrets();
  const std::array<std::uint8_t, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  constexpr Argon2idCost kCost{4096, 2, 4};  // 4 MiB: one block far above the scanner's 1 MiB
  for (argon2::Flavour flavour : argon2::kFlavours) {
    if (!argon2::flavour_runs_here(flavour)) continue;
    for (std::uint32_t threads : {1u, 4u}) {
      for (bool helpers_start : {true, false}) {
        if (threads == 1 && !helpers_start) continue;
        SCOPED_TRACE(std::string(argon2::flavour_name(flavour)) + ", " + std::to_string(threads) +
                     " thread(s)" + (helpers_start ? "" : ", helpers fail to start"));
        argon2::Options options;
        options.flavour = flavour;
        options.max_threads = threads;
        if (!helpers_start) options.start_thread = no_thread_starts;
        std::array<std::uint8_t, 32> tag{};
        argon2::Status status = argon2::Status::bad_parameters;
        const ScanReport report = scan_while([&] {
          status = argon2::hash(tag, {s.password, salt}, kCost, options);
        });
        ASSERT_EQ(status, argon2::Status::ok);
        EXPECT_TRUE(nothing_left_in(report));
        EXPECT_GE(report.largest_block, kCost.memory_kib * 1024u);
        EXPECT_EQ(report.large_blocks_with_data, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
