// Arithmetic on secret values without branches: conditions as 0 or 1, masks as all ones or
// zero, selection by mask. Code that must not branch on a secret spells its tests with these,
// so the compiler is given no comparison it could turn into a jump.
#pragma once

#include <cstdint>

namespace tindlebox::masks {

// 1 when x is zero, else 0.
constexpr std::uint64_t is_zero(std::uint64_t x) { return ((x | (0 - x)) >> 63) ^ 1u; }
constexpr std::uint64_t equal(std::uint64_t a, std::uint64_t b) { return is_zero(a ^ b); }
// 1 when a < b (unsigned), else 0.
constexpr std::uint64_t less(std::uint64_t a, std::uint64_t b) {
  return ((~a & b) | ((~a | b) & (a - b))) >> 63;
}
// All ones for 1, zero for 0.
constexpr std::uint64_t mask(std::uint64_t condition) { return 0 - condition; }
constexpr std::uint64_t select(std::uint64_t condition, std::uint64_t yes, std::uint64_t no) {
  return no ^ ((yes ^ no) & mask(condition));
}

// 1 for the ASCII White_Space bytes (tab, line feed, vertical tab, form feed, carriage return,
// space), else 0.
constexpr std::uint64_t is_ascii_white_space(std::uint64_t byte) {
  return less(byte - 0x09, 5) | equal(byte, 0x20);
}

static_assert(less(0, 1) == 1 && less(1, 0) == 0 && less(5, 5) == 0 && less(~0ull, 0) == 0 &&
              less(0, ~0ull) == 1 && less(std::uint64_t{'A'} - 'a', 26) == 0);
static_assert(is_zero(0) == 1 && is_zero(1) == 0 && is_zero(~0ull) == 0);

}  // namespace tindlebox::masks
