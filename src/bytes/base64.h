// Unpadded standard base64 (RFC 4648 section 4 alphabet, no "="), the text form of an entry's
// phrase nonce and sealed phrase. The decoder accepts exactly what the encoder writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"

namespace tindlebox {

// ceil(4 * bytes.size() / 3) characters, no padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// InvalidFormat for "=" padding, a character outside the alphabet, a length with remainder 1
// modulo 4, or non-zero unused bits in the last character. The bytes may be secret, so they
// land in wiped memory.
Result<SecretBytes> base64_decode(std::string_view text);

}  // namespace tindlebox
