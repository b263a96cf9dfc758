// Conversion between the "modified UTF-8" of the Java runtime's string interface and standard
// UTF-8. Kept free of JNI so the conversions can be tested and fuzzed on their own. Both sides
// may hold secrets (recovery key texts), so both outputs are SecretText.
#pragma once

#include <string_view>

#include "platform/secret.h"

namespace tindlebox {

// True when `bytes` is modified UTF-8 as the runtime produces it for a well-formed string: no
// zero byte, NUL only as C0 80, characters up to U+FFFF in their shortest form, and every
// surrogate in a high-low pair of two 3-byte sequences.
bool is_modified_utf8(std::string_view bytes);

// The UTF-8 text of a string's modified UTF-8 bytes. Valid modified UTF-8 is decoded exactly
// (C0 80 to NUL, a surrogate pair to one 4-byte sequence). A surrogate without its partner
// becomes one U+FFFD and the rest of the string is decoded as before; bytes the runtime never
// writes are read as UTF-8 where they are that, every other byte becoming one U+FFFD. The
// result is always UTF-8. Never fails.
SecretText modified_utf8_to_utf8(std::string_view bytes);

// The modified UTF-8 of a UTF-8 text, without a terminating zero: NUL as C0 80, a supplementary
// character as two 3-byte surrogate sequences, the rest unchanged. Bytes that are not UTF-8
// become U+FFFD each, so the output is always valid for the runtime.
SecretText utf8_to_modified_utf8(std::string_view text);

}  // namespace tindlebox
