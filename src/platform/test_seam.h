// Replacement of the random source and the clock, for tests only: it lets a test make the random
// source fail or set the clock before 1970. Nothing in the library calls these setters and the
// shared library does not export them; with no replacement installed the OS sources are used.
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
