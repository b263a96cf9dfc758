// Replacement of the random source and the clock, for tests only: it lets a test make the random
// source fail or set the clock before 1970. The setters exist only in test builds (TB_TEST_SEAM,
// see src/CMakeLists.txt); the shared library is built without them and holds no hook.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"

namespace tindlebox::test_seam {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual Result<void> fill(std::span<std::uint8_t> out) = 0;
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Signed seconds since the epoch, as the OS would report them.
  virtual std::int64_t seconds_since_epoch() = 0;
};

// nullptr restores the OS source. The caller keeps the object alive while it is installed.
void set_random_source(RandomSource* source);
void set_clock_source(ClockSource* source);

}  // namespace tindlebox::test_seam
