// now_seconds from CLOCK_REALTIME (the wall clock: time stamps are dates, not durations).
// Test builds (TB_TEST_SEAM) let a test set the clock.
#include "platform/clock.h"

#include <time.h>

#if TB_TEST_SEAM
#include <atomic>

#include "platform/test_seam.h"
#endif

namespace tindlebox {
namespace {
#if TB_TEST_SEAM
std::atomic<test_seam::ClockSource*> g_clock_source{nullptr};
#endif

std::int64_t os_seconds() {
  timespec ts{};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  // tv_sec is floor for times before the epoch; those map to 0 below in any case.
  return static_cast<std::int64_t>(ts.tv_sec);
}
}  // namespace

std::uint64_t now_seconds() {
#if TB_TEST_SEAM
  auto* source = g_clock_source.load(std::memory_order_acquire);
  const std::int64_t seconds = source != nullptr ? source->seconds_since_epoch() : os_seconds();
#else
  const std::int64_t seconds = os_seconds();
#endif
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

#if TB_TEST_SEAM
namespace test_seam {
void set_clock_source(ClockSource* source) {
  g_clock_source.store(source, std::memory_order_release);
}
}  // namespace test_seam
#endif

}  // namespace tindlebox
