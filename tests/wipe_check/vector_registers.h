// The vector registers of the calling thread, for the wipe checks: what an operation leaves in
// them outlives it (a new thread starts with them, lazy binding and signals write them to a
// stack), so they are read right after it and searched like a stack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tindlebox::wipe_check {

// Room for the largest register file: x86-64's zmm0-31 and k0-k7.
inline constexpr std::size_t kVectorFileBytes = 32 * 64 + 8 * 8;

struct VectorFile {
  std::array<std::uint8_t, kVectorFileBytes> bytes{};
  std::size_t size = 0;  // the bytes this CPU's registers filled
  std::span<const std::uint8_t> used() const { return std::span(bytes).first(size); }
};

// Stores every vector register this CPU has (and AVX-512's mask registers) into `file`, and
// touches none of them before.
void read_vector_registers(VectorFile& file) noexcept;

// Sets the vector registers a callee may change to a filler, so that a thread begins its work
// without what its creator left in them.
void fill_vector_registers() noexcept;

// Loads the first bytes of `secret` (up to one register's width) into the highest vector
// register, which compiled code hardly ever touches: the control that the search sees it.
void plant_in_highest_register(std::span<const std::uint8_t> secret) noexcept;

// Sets every byte of the vector registers a callee may change to `value`, and on AVX-512 every
// bit of the mask registers k0-k7: the planting that wipe_vector_registers must clear whole.
void set_every_register(std::uint8_t value) noexcept;

// Whether byte `i` of a VectorFile is one a callee may change (arm64's d8-d15 it must keep).
bool callee_may_change(std::size_t i) noexcept;

// Where AVX-512's mask registers lie in a VectorFile (empty without AVX-512).
std::span<const std::uint8_t> mask_registers(const VectorFile& file) noexcept;

// The registers read, for the report: "zmm0-31, k0-7", "v0-31", ...
const char* vector_file_name() noexcept;

}  // namespace tindlebox::wipe_check
