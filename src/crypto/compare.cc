// The constant-time comparison over libsodium's sodium_memcmp.
#include "crypto/compare.h"

#include <sodium.h>

#include "crypto/sodium.h"
#include "platform/declassify.h"

namespace tindlebox {

bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  static_cast<void>(sodium_ready());  // sodium_memcmp is plain C either way
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // The verdict is what the caller acts on (a recovery key refused, a duplicate phrase told).
  return declassified(sodium_memcmp(a.data(), b.data(), a.size())) == 0;
}

}  // namespace tindlebox
