#include "bytes/base64.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::from_hex;

std::vector<std::uint8_t> plain(const SecretBytes& bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The RFC's padded encodings with the "=" cut off are exactly what this codec writes and reads.
TEST(Base64Test, Rfc4648VectorsWithoutPadding) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(testing::read_test_data("vectors/rfc4648_vectors.json"));
  simdjson::dom::element root = parser.parse(json);
  int cases = 0;
  for (simdjson::dom::element c : root["base64"].get_array()) {
    const std::vector<std::uint8_t> input = from_hex(std::string_view(c["input_hex"]));
    std::string encoded{std::string_view(c["encoded"])};
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    EXPECT_EQ(base64_encode(input), encoded);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded;
    EXPECT_EQ(plain(decoded.value()), input);
    ++cases;
  }
  EXPECT_EQ(cases, 7);
}

TEST(Base64Test, RoundTripsEveryLengthAndByteValue) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 300; ++i) {
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size(), (bytes.size() * 4 + 2) / 3);
    EXPECT_EQ(text.find('='), std::string::npos);
    auto decoded = base64_decode(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(plain(decoded.value()), bytes);
    bytes.push_back(static_cast<std::uint8_t>(255 - i));
  }
  EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(Base64Test, RejectsEverythingTheEncoderDoesNotWrite) {
  // clang-format off
  const std::vector<std::string> rejected = {
      "Zg==", "Zm8=", "Zm9vYg==", "AAA=", "=", "====", "Zg=A",  // padding
      "Z", "Zm9vY", "AAAAA",                                   // remainder 1
      "Zh", "Zm9", "AAB", "AAAAAB",                            // non-zero bits past the last byte
      "Zm9v\n", " Zm9v", "Zm 9v", "Zm-v", "Zm_v", "Zm.v",     // outside the alphabet
      std::string("Zm\0v", 4), "Zm\xC3\xA4v", "Zm9v\x80"};
  // clang-format on
  for (const std::string& text : rejected) {
    auto decoded = base64_decode(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error().kind(), ErrorKind::InvalidFormat) << text;
  }
}

TEST(Base64Test, AcceptsTheWholeAlphabetAndZeroTrailingBits) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto decoded = base64_decode(alphabet);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(base64_encode(decoded.value()), alphabet);
  // The last character of "Zg" and "Zm8" carries only zero spare bits.
  EXPECT_EQ(plain(base64_decode("Zg").value()), from_hex("66"));
  EXPECT_EQ(plain(base64_decode("Zm8").value()), from_hex("666f"));
  EXPECT_EQ(plain(base64_decode("////").value()), from_hex("ffffff"));
  EXPECT_TRUE(base64_decode("").ok());
}

}  // namespace
}  // namespace tindlebox
