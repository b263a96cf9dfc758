// Comparison of secret-derived bytes in time that depends only on their length, never on where
// they first differ.
#pragma once

#include <cstdint>
#include <span>

namespace tindlebox {

// True when `a` and `b` hold the same bytes. Lengths are not secret: unequal lengths give
// false at once.
bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace tindlebox
