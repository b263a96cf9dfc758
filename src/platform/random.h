// The operating system's cryptographic random source. Every random byte of the library (keys,
// salts, nonces, ids, padding) comes from fill_random.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"

namespace tindlebox {

// Fills `out` completely, or fails with RandomUnavailable (with `out` wiped).
Result<void> fill_random(std::span<std::uint8_t> out);

}  // namespace tindlebox
