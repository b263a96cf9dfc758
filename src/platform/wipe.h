// The one wipe primitive of the library: overwrites memory with zeros in a way the compiler
// cannot drop as a dead store, even when the memory is released right after.
#pragma once

#include <cstddef>

namespace tindlebox {

void secure_wipe(void* data, std::size_t size) noexcept;

}  // namespace tindlebox
