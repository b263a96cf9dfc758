// SHA-256 against the FIPS 180-4 example digests, with the message split into pieces at every
// boundary, and the constant-time comparison on equal, differing and unequal-length inputs.
#include "crypto/sha256.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/compare.h"
#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::from_hex;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct DigestCase {
  std::string message;
  std::string digest_hex;
};

const std::vector<DigestCase>& digest_cases() {
  static const std::vector<DigestCase> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return cases;
}

TEST(Sha256Test, KnownDigests) {
  for (const DigestCase& c : digest_cases()) {
    std::array<std::uint8_t, kSha256Bytes> digest{};
    sha256(digest, {bytes_of(c.message)});
    EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()), from_hex(c.digest_hex))
        << c.message.size() << " bytes";
  }
}

TEST(Sha256Test, PiecesHashAsTheirConcatenation) {
  const std::string message = digest_cases()[2].message;
  const std::vector<std::uint8_t> expected = from_hex(digest_cases()[2].digest_hex);
  for (std::size_t split = 0; split <= message.size(); ++split) {
    const std::string_view text(message);
    std::array<std::uint8_t, kSha256Bytes> digest{};
    sha256(digest, {bytes_of(text.substr(0, split)), bytes_of(""), bytes_of(text.substr(split))});
    EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()), expected) << split;
  }
  std::array<std::uint8_t, kSha256Bytes> digest{};
  sha256(digest, {});
  EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()),
            from_hex(digest_cases()[0].digest_hex));
}

TEST(ConstantTimeCompareTest, EqualOnlyForTheSameBytes) {
  const std::vector<std::uint8_t> a = from_hex("00112233445566778899aabbccddeeff");
  std::vector<std::uint8_t> b = a;
  EXPECT_TRUE(equal_in_constant_time(a, b));
  for (std::size_t i = 0; i < b.size(); ++i) {
    b[i] ^= 0x80;
    EXPECT_FALSE(equal_in_constant_time(a, b)) << i;
    b[i] ^= 0x80;
  }
  EXPECT_FALSE(equal_in_constant_time(a, std::span(a).first(15)));
  EXPECT_FALSE(equal_in_constant_time(std::span(a).first(0), a));
  EXPECT_TRUE(equal_in_constant_time(std::span(a).first(0), std::span(b).first(0)));
}

}  // namespace
}  // namespace tindlebox
