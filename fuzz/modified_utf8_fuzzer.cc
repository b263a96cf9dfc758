// The modified UTF-8 conversions of the call frame. Decoding never fails and always gives valid
// UTF-8; valid modified UTF-8 decodes exactly (encoding the result gives the input back, the
// 4-byte form of a supplementary character coming back as a surrogate pair), and
// anything else that is valid UTF-8 comes through unchanged. Encoding any bytes gives valid
// modified UTF-8, and for a UTF-8 input decoding that gives the input back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "native/jni/modified_utf8.h"
#include "text/utf8.h"

using namespace tindlebox;

namespace {

// `bytes` (valid modified UTF-8) with every 4-byte sequence written as its surrogate pair.
std::string with_pairs(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    if (b0 < 0xF0) {
      out.push_back(bytes[i++]);
      continue;
    }
    char32_t cp = b0 & 0x07;
    for (std::size_t k = 1; k < 4; ++k)
      cp = cp << 6 | (static_cast<std::uint8_t>(bytes[i + k]) & 0x3F);
    i += 4;
    for (const char32_t unit :
         {0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF)}) {
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const SecretText decoded = modified_utf8_to_utf8(bytes);
  TB_FUZZ_CHECK(is_valid_utf8(decoded.view()));
  if (is_modified_utf8(bytes)) {
    // The 4-byte form of a supplementary character (Android's) is written back as a pair.
    TB_FUZZ_CHECK(utf8_to_modified_utf8(decoded.view()).view() == with_pairs(bytes));
  } else if (is_valid_utf8(bytes)) {
    TB_FUZZ_CHECK(decoded.view() == bytes);
  }

  const SecretText encoded = utf8_to_modified_utf8(bytes);
  TB_FUZZ_CHECK(is_modified_utf8(encoded.view()));
  TB_FUZZ_CHECK(encoded.view().find('\0') == std::string_view::npos);
  if (is_valid_utf8(bytes)) {
    TB_FUZZ_CHECK(modified_utf8_to_utf8(encoded.view()).view() == bytes);
  }
  return 0;
}
