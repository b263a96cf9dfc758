// Base32 without table look-ups or branches on the data, after libsodium's base64 codec: the
// recovery key bytes pass through here, and an index into a table would leak them through the
// cache.
#include "recovery/base32.h"

#include "platform/declassify.h"
#include "platform/wipe.h"

namespace tindlebox {
namespace {

// 0-25 -> 'A'-'Z', 26-31 -> '2'-'7'.
char char_of(unsigned value) {
  const int v = static_cast<int>(value);
  return static_cast<char>(v + 'A' + (((25 - v) >> 8) & ('2' - 'A' - 26)));
}

// 'A'-'Z' -> 0-25, '2'-'7' -> 26-31, anything else -> -1.
int value_of(char c) {
  const int x = static_cast<unsigned char>(c);
  int v = -1;
  v += (((('A' - 1) - x) & (x - ('Z' + 1))) >> 8) & (x - ('A' - 1));
  v += (((('2' - 1) - x) & (x - ('7' + 1))) >> 8) & (x - ('2' - 1 - 26));
  return v;
}

template <class Put>
void encode_with(std::span<const std::uint8_t> bytes, Put&& put) {
  std::uint32_t acc = 0;
  unsigned bits = 0;
  for (std::uint8_t b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      put(char_of((acc >> bits) & 31u));
    }
  }
  if (bits > 0) put(char_of((acc << (5 - bits)) & 31u));
  secure_wipe(&acc, sizeof acc);
}

}  // namespace

void base32_encode(std::span<char> out, std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  encode_with(bytes, [&](char c) { out[i++] = c; });
}

SecretText base32_encode(std::span<const std::uint8_t> bytes) {
  SecretText text;
  text.reserve(base32_encoded_size(bytes.size()));
  encode_with(bytes, [&](char c) { text.push_back(c); });
  return text;
}

std::optional<SecretBytes> base32_decode(std::string_view text) {
  switch (text.size() % 8) {
    case 1:
    case 3:
    case 6:
      return std::nullopt;
    default:
      break;
  }
  SecretBytes out(text.size() * 5 / 8);
  std::uint32_t acc = 0;
  unsigned bits = 0;
  std::size_t i = 0;
  int bad = 0;
  for (char c : text) {
    const int v = value_of(c);
    bad |= v >> 8;  // -1 for a character outside the alphabet
    acc = (acc << 5) | (static_cast<std::uint32_t>(v) & 31u);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out[i++] = static_cast<std::uint8_t>(acc >> bits);
    }
  }
  bad |= static_cast<int>(acc & ((1u << bits) - 1u));  // unused trailing bits must be zero
  secure_wipe(&acc, sizeof acc);
  // Whether the text is base32 at all is the caller's verdict (a key refused), public.
  if (declassified(bad) != 0) return std::nullopt;
  return out;
}

}  // namespace tindlebox
