// Recovery keys: 32 random bytes handed to the user as "TBRK-" and thirteen base32 groups plus a
// seven-character check group, and the forgiving parser that turns a typed text back into the
// 32 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"

namespace tindlebox {

using RecoveryKey = Key32;

// A fresh recovery key text (77 ASCII characters), or RandomUnavailable.
Result<SecretText> generate_recovery_key();

// The 7-character check group of `key`: base32 of the first 4 bytes of
// SHA-256(recovery-check label || key).
SecretText recovery_check(std::span<const std::uint8_t, 32> key);

// The 32 key bytes of a recovery key text, or InvalidRecoveryKey for every kind of malformed
// text.
Result<RecoveryKey> parse_recovery_key(std::string_view text);

}  // namespace tindlebox
