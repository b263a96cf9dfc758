// A small strict base64 codec. libsodium's sodium_base642bin is not used: it stops at the first
// character outside the alphabet and still reports success, so "AAA=" would decode.
#include "bytes/base64.h"

#include <array>
#include <cstddef>

namespace tindlebox {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kNotInAlphabet;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.push_back(kAlphabet[(v >> 6) & 0x3F]);
    out.push_back(kAlphabet[v & 0x3F]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    out.push_back(kAlphabet[bytes[i] >> 2]);
    out.push_back(kAlphabet[(bytes[i] & 0x03) << 4]);
  } else if (rest == 2) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 8 | bytes[i + 1];
    out.push_back(kAlphabet[v >> 10]);
    out.push_back(kAlphabet[(v >> 4) & 0x3F]);
    out.push_back(kAlphabet[(v & 0x0F) << 2]);
  }
  return out;
}

Result<SecretBytes> base64_decode(std::string_view text) {
  const std::size_t rest = text.size() % 4;
  if (rest == 1) return CoreError::InvalidFormat();
  SecretBytes out;
  out.reserve(text.size() / 4 * 3 + (rest == 0 ? 0 : rest - 1));
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (char c : text) {
    const std::uint8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v == kNotInAlphabet) return CoreError::InvalidFormat();  // "=" included
    bits = (bits << 6) | v;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // The 2 or 4 bits left over after the last full byte must be zero: otherwise two texts
  // would decode to the same bytes.
  if (bits != 0) return CoreError::InvalidFormat();
  return out;
}

}  // namespace tindlebox
