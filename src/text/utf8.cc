// Strict UTF-8 decoder shared by the parsers.
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace tindlebox {

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::size_t start = pos;
  const std::uint8_t b0 = byte(start);
  std::size_t length;
  char32_t cp;
  char32_t min;
  if (b0 < 0x80) {
    pos = start + 1;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    pos = start + 1;
    return kInvalidCodePoint;
  }
  if (text.size() - start < length) {
    pos = start + 1;
    return kInvalidCodePoint;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t b = byte(start + i);
    if ((b & 0xC0) != 0x80) {
      pos = start + 1;
      return kInvalidCodePoint;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    pos = start + 1;
    return kInvalidCodePoint;
  }
  pos = start + length;
  return cp;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Eight ASCII bytes at a time: most stored text (ids, Base64) is nothing else.
    if (std::uint64_t eight = 0; text.size() - pos >= sizeof eight) {
      std::memcpy(&eight, text.data() + pos, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        pos += sizeof eight;
        continue;
      }
    }
    if (decode_utf8(text, pos) == kInvalidCodePoint) return false;
  }
  return true;
}

namespace {

// All ones when `condition` (0 or 1) is 1, else zero.
constexpr unsigned mask_of(unsigned condition) { return 0u - condition; }
// 1 when lo <= x <= hi, for x, lo, hi below 2^16.
constexpr unsigned in_range(unsigned x, unsigned lo, unsigned hi) {
  return ((x - lo) | (hi - x)) >> 31 ^ 1u;
}
constexpr unsigned select(unsigned condition, unsigned yes, unsigned no) {
  return no ^ ((yes ^ no) & mask_of(condition));
}

}  // namespace

// A byte either continues a sequence (as many as the lead byte announced, the first of them in
// the range the lead byte allows, which excludes overlong forms, surrogates and code points
// past U+10FFFF) or begins one. The state is kept in plain integers and updated by masks.
unsigned is_valid_utf8_in_constant_time(std::string_view text) {
  unsigned valid = 1;
  unsigned pending = 0;  // continuation bytes still expected
  unsigned low = 0x80;   // the range of the next continuation byte
  unsigned high = 0xBF;
  for (const char c : text) {
    const unsigned b = static_cast<unsigned char>(c);
    const unsigned continues = in_range(pending, 1, 3);
    const unsigned continuation_ok = in_range(b, low, high);
    const unsigned two = in_range(b, 0xC2, 0xDF);
    const unsigned three = in_range(b, 0xE0, 0xEF);
    const unsigned four = in_range(b, 0xF0, 0xF4);
    const unsigned lead_ok = in_range(b, 0, 0x7F) | two | three | four;
    valid &= select(continues, continuation_ok, lead_ok);
    const unsigned announced = select(two, 1, select(three, 2, select(four, 3, 0)));
    pending = select(continues, pending - 1, announced);
    const unsigned first_low =
        select(in_range(b, 0xE0, 0xE0), 0xA0, select(in_range(b, 0xF0, 0xF0), 0x90, 0x80));
    const unsigned first_high =
        select(in_range(b, 0xED, 0xED), 0x9F, select(in_range(b, 0xF4, 0xF4), 0x8F, 0xBF));
    low = select(continues, 0x80, first_low);
    high = select(continues, 0xBF, first_high);
  }
  return valid & in_range(pending, 0, 0);
}

unsigned is_ascii_in_constant_time(std::string_view text) {
  unsigned high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);
  return (high >> 7) ^ 1u;
}

std::size_t count_code_points(std::string_view text) {
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < text.size()) {
    decode_utf8(text, pos);
    ++count;
  }
  return count;
}

}  // namespace tindlebox
