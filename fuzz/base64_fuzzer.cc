// The strict unpadded base64 codec both ways: a text that decodes is exactly the encoding of
// what it decodes to, and the input taken as bytes encodes to a text without "=" that decodes
// back to them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bytes/base64.h"
#include "fuzz_support.h"

using namespace tindlebox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<SecretBytes> decoded = base64_decode(text);
  if (decoded.ok()) {
    TB_FUZZ_CHECK(base64_encode(decoded.value()) == text);
  } else {
    TB_FUZZ_CHECK(decoded.error().kind() == ErrorKind::InvalidFormat);
  }

  const std::span<const std::uint8_t> bytes(data, size);
  const std::string encoded = base64_encode(bytes);
  TB_FUZZ_CHECK(encoded.size() == (4 * size + 2) / 3);
  TB_FUZZ_CHECK(encoded.find('=') == std::string::npos);
  Result<SecretBytes> back = base64_decode(encoded);
  TB_FUZZ_CHECK(back.ok());
  TB_FUZZ_CHECK(std::equal(back.value().begin(), back.value().end(), bytes.begin(), bytes.end()));
  return 0;
}
