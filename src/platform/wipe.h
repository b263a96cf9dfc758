// The one wipe primitive of the library: overwrites memory with zeros in a way the compiler
// cannot drop as a dead store, even when the memory is released right after; and the stack a
// finished call leaves below its caller, wiped the same way.
#pragma once

#include <cstddef>

namespace tindlebox {

void secure_wipe(void* data, std::size_t size) noexcept;

// A call that handled secrets in locals the compiler keeps on the stack leaves them in its frame,
// below the caller's, after it returns. A call with a frame of `kBytes` (more than the finished
// call's) overwrites them. The finished call must not be inlined into the caller, or its locals
// sit in the caller's own frame instead.
template <std::size_t kBytes>
[[gnu::noinline]] void wipe_stack_below() noexcept {
  unsigned char frame[kBytes];
  secure_wipe(frame, sizeof frame);
}

}  // namespace tindlebox
