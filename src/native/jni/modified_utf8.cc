// Modified UTF-8 is UTF-8 with two changes: U+0000 is written as the overlong C0 80 (so the
// bytes never contain a zero), and a character above U+FFFF is written as its UTF-16 surrogate
// pair, each half as its own 3-byte sequence. The reader also takes such a character as one
// 4-byte sequence, which is how Android's runtime hands it over.
#include "native/jni/modified_utf8.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace tindlebox {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes one modified UTF-8 unit at `pos` (a character, or a UTF-16 code unit for a surrogate
// half) and advances past it; kInvalidCodePoint for anything the runtime never produces.
char32_t decode_unit(std::string_view bytes, std::size_t& pos) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::size_t left = bytes.size() - pos;
  const std::uint8_t b0 = at(pos);
  if (b0 >= 0x01 && b0 <= 0x7F) {
    pos += 1;
    return b0;
  }
  if (b0 == 0xC0 && left >= 2 && at(pos + 1) == 0x80) {
    pos += 2;
    return 0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && is_continuation(at(pos + 1))) {
    const char32_t cp = (char32_t{b0} & 0x1F) << 6 | (at(pos + 1) & 0x3F);
    pos += 2;
    return cp;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && is_continuation(at(pos + 1)) &&
      is_continuation(at(pos + 2))) {
    const char32_t cp =
        (char32_t{b0} & 0x0F) << 12 | char32_t{at(pos + 1) & 0x3Fu} << 6 | (at(pos + 2) & 0x3F);
    if (cp < 0x800) return kInvalidCodePoint;
    pos += 3;
    return cp;
  }
  // Android's runtime writes a supplementary character as one 4-byte UTF-8 sequence rather than
  // as two surrogate halves; both forms stand for the same character.
  if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && is_continuation(at(pos + 1)) &&
      is_continuation(at(pos + 2)) && is_continuation(at(pos + 3))) {
    const char32_t cp = (char32_t{b0} & 0x07) << 18 | char32_t{at(pos + 1) & 0x3Fu} << 12 |
                        char32_t{at(pos + 2) & 0x3Fu} << 6 | (at(pos + 3) & 0x3F);
    if (cp < 0x10000 || cp > 0x10FFFF) return kInvalidCodePoint;
    pos += 4;
    return cp;
  }
  return kInvalidCodePoint;
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls `emit(code_point)` for each character of valid modified UTF-8 and returns true, or
// returns false at the first flaw (having emitted a prefix).
template <class Emit>
bool decode_modified(std::string_view bytes, Emit&& emit) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const char32_t unit = decode_unit(bytes, pos);
    if (unit == kInvalidCodePoint || is_low_surrogate(unit)) return false;
    if (!is_high_surrogate(unit)) {
      emit(unit);
      continue;
    }
    if (pos == bytes.size()) return false;
    const char32_t low = decode_unit(bytes, pos);
    if (!is_low_surrogate(low)) return false;
    emit(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
  }
  return true;
}

void append_unit_3(SecretText& out, char32_t unit) {
  out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
  out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

}  // namespace

bool is_modified_utf8(std::string_view bytes) {
  return decode_modified(bytes, [](char32_t) {});
}

// One pass, unit by unit: a flaw costs only itself, so a string cut in the middle of an emoji
// keeps everything else it holds (a NUL, other emoji) as the runtime meant it.
SecretText modified_utf8_to_utf8(std::string_view bytes) {
  SecretText out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    char32_t cp = decode_unit(bytes, pos);
    if (cp == kInvalidCodePoint) {
      // Nothing the runtime writes: read as UTF-8 (a raw zero byte stays NUL), and a byte that
      // starts no character becomes one U+FFFD.
      pos = start;
      cp = decode_utf8(bytes, pos);
      if (cp == kInvalidCodePoint) cp = kReplacement;
    } else if (is_low_surrogate(cp)) {
      cp = kReplacement;
    } else if (is_high_surrogate(cp)) {
      std::size_t after = pos;
      const char32_t low = pos < bytes.size() ? decode_unit(bytes, after) : kInvalidCodePoint;
      if (low != kInvalidCodePoint && is_low_surrogate(low)) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        pos = after;
      } else {
        cp = kReplacement;  // the unit after it is read on its own
      }
    }
    append_utf8(out, cp);
  }
  return out;
}

SecretText utf8_to_modified_utf8(std::string_view text) {
  SecretText out;
  out.reserve(text.size() + text.size() / 2 + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = decode_utf8(text, pos);
    if (cp == kInvalidCodePoint) cp = kReplacement;
    if (cp == 0) {
      out.push_back(static_cast<char>(0xC0));
      out.push_back(static_cast<char>(0x80));
    } else if (cp >= 0x10000) {
      append_unit_3(out, 0xD800 + ((cp - 0x10000) >> 10));
      append_unit_3(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      append_utf8(out, cp);
    }
  }
  return out;
}

}  // namespace tindlebox
