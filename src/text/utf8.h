// UTF-8 decoding and validation (RFC 3629: no surrogates, no overlong forms, at most U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>

namespace tindlebox {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the code point at `pos` and advances `pos` past it. For an invalid sequence it returns
// kInvalidCodePoint and advances by one byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

bool is_valid_utf8(std::string_view text);

// The same verdict without a branch or a table index on the bytes, for texts that are secret
// (an opened phrase): every byte costs the same few operations. Returns 1 or 0.
unsigned is_valid_utf8_in_constant_time(std::string_view text);

// 1 when every byte is below 0x80, else 0; without a branch on the bytes.
unsigned is_ascii_in_constant_time(std::string_view text);

// Number of code points; each invalid byte counts as one.
std::size_t count_code_points(std::string_view text);

// Appends the UTF-8 encoding of `cp` (which must be a scalar value) to `out`.
template <class Out>
void append_utf8(Out& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace tindlebox
