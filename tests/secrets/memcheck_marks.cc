// The marks of platform/declassify.h as memcheck's client requests, linked only into the build of
// the secret-independence check: bytes marked secret count as undefined, so memcheck reports
// every conditional jump and every address that depends on them.
#include <valgrind/memcheck.h>

#include "platform/declassify.h"

namespace tindlebox {

void mark_secret(const void* data, std::size_t size) noexcept {
  VALGRIND_MAKE_MEM_UNDEFINED(data, size);
}

void declassify(const void* data, std::size_t size) noexcept {
  VALGRIND_MAKE_MEM_DEFINED(data, size);
}

}  // namespace tindlebox
