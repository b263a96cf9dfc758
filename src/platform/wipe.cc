// secure_wipe: a plain memset followed by an empty assembler statement that takes the pointer
// and clobbers memory. The compiler must assume the statement reads the zeroed bytes, so the
// stores stay, whatever is inlined around them (the technique of BoringSSL's OPENSSL_cleanse).
// It needs nothing from the C library, so it is the same on glibc and on Android's bionic.
#include "platform/wipe.h"

#include <cstring>

namespace tindlebox {

void secure_wipe(void* data, std::size_t size) noexcept {
  if (data == nullptr || size == 0) return;
  std::memset(data, 0, size);
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace tindlebox
