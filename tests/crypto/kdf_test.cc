// Known answers for the Argon2id and HKDF-SHA-256 wrappers: the reference implementation's and
// pyca's Argon2id cases, RFC 5869 and all of Wycheproof's HKDF-SHA-256 file.
#include "crypto/kdf.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::from_hex;

std::vector<std::uint8_t> hex_field(simdjson::dom::element e, const char* name) {
  return from_hex(std::string_view(e[name]));
}

std::uint64_t number(simdjson::dom::element e, const char* name) { return std::uint64_t(e[name]); }

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(Argon2idTest, KnownAnswersWithoutSecretOrAssociatedData) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(testing::read_test_data("vectors/argon2id_cases.json"));
  simdjson::dom::element root = parser.parse(json);
  std::vector<std::string> wanted;
  for (std::string_view id : root["without_secret_or_ad"].get_array()) wanted.emplace_back(id);
  ASSERT_FALSE(wanted.empty());

  std::vector<std::string> ran;
  for (simdjson::dom::element c : root["cases"].get_array()) {
    const std::string id{std::string_view(c["id"])};
    if (std::find(wanted.begin(), wanted.end(), id) == wanted.end()) continue;
    SCOPED_TRACE(id);
    ASSERT_EQ(std::string_view(c["variant"]), "argon2id");
    ASSERT_EQ(number(c, "version"), 0x13u);
    ASSERT_TRUE(hex_field(c, "secret_hex").empty());
    ASSERT_TRUE(hex_field(c, "associated_data_hex").empty());

    const Argon2idCost cost{static_cast<std::uint32_t>(number(c, "m_cost_kib")),
                            static_cast<std::uint32_t>(number(c, "t_cost")),
                            static_cast<std::uint32_t>(number(c, "parallelism"))};
    std::vector<std::uint8_t> tag(number(c, "tag_length"));
    ASSERT_TRUE(argon2id(tag, hex_field(c, "password_hex"), hex_field(c, "salt_hex"), cost).ok());
    EXPECT_EQ(tag, hex_field(c, "expected_tag_hex"));
    ran.push_back(id);
  }
  std::sort(ran.begin(), ran.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(ran, wanted);  // every listed case was found and run
}

// What Argon2id itself refuses is a parameter fault (InvalidFormat), and the output is left
// zeroed.
TEST(Argon2idTest, ParametersArgon2idRefusesAreInvalidFormat) {
  const std::vector<std::uint8_t> password = testing::bytes_of("correct horse battery");
  const std::vector<std::uint8_t> salt(16, 0x5a);
  struct Case {
    const char* what;
    std::size_t out_bytes;
    std::size_t salt_bytes;
    Argon2idCost cost;
  };
  const Case cases[] = {
      {"tag of 3 bytes", 3, 16, {8192, 1, 1}},
      {"salt of 7 bytes", 32, 7, {8192, 1, 1}},
      {"no passes", 32, 16, {8192, 0, 1}},
      {"no lanes", 32, 16, {8192, 1, 0}},
      {"fewer than 8 KiB per lane", 32, 16, {15, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> out(c.out_bytes, 0xAA);
    Result<void> result = argon2id(out, password, std::span(salt).first(c.salt_bytes), c.cost);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidFormat);
    EXPECT_TRUE(all_zero(out));
  }
  // The smallest cost Argon2id accepts runs.
  std::vector<std::uint8_t> out(4);
  EXPECT_TRUE(argon2id(out, password, std::span(salt).first(8), {8, 1, 1}).ok());
}

// HKDF as the rest of the library calls it: extract into 32 bytes, then expand.
Result<std::vector<std::uint8_t>> hkdf(const std::vector<std::uint8_t>& ikm,
                                       const std::vector<std::uint8_t>& salt,
                                       const std::vector<std::uint8_t>& info, std::size_t size,
                                       std::vector<std::uint8_t>* prk_out = nullptr) {
  std::array<std::uint8_t, 32> prk{};
  hkdf_sha256_extract(prk, salt, ikm);
  if (prk_out) prk_out->assign(prk.begin(), prk.end());
  std::vector<std::uint8_t> okm(size, 0xAA);
  Result<void> expanded = hkdf_sha256_expand(okm, prk, info);
  if (!expanded.ok()) {
    EXPECT_TRUE(all_zero(okm)) << "expand left output behind on failure";
    return expanded.take_error();
  }
  return okm;
}

TEST(HkdfTest, Rfc5869Cases) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(testing::read_test_data("vectors/rfc5869_hkdf_sha256.json"));
  simdjson::dom::element root = parser.parse(json);
  for (simdjson::dom::element c : root["cases"].get_array()) {
    SCOPED_TRACE(std::string_view(c["name"]));
    std::vector<std::uint8_t> prk;
    auto okm =
        hkdf(hex_field(c, "ikm"), hex_field(c, "salt"), hex_field(c, "info"), number(c, "L"), &prk);
    ASSERT_TRUE(okm.ok());
    EXPECT_EQ(prk, hex_field(c, "prk"));
    EXPECT_EQ(okm.value(), hex_field(c, "okm"));
  }
}

// Every valid case gives its output; every invalid one (an output longer than 255 blocks) fails.
TEST(HkdfTest, WycheproofHkdfSha256) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      testing::read_test_data("vectors/wycheproof_hkdf_sha256_test.json"));
  simdjson::dom::element root = parser.parse(json);
  for (simdjson::dom::element group : root["testGroups"].get_array()) {
    for (simdjson::dom::element t : group["tests"].get_array()) {
      SCOPED_TRACE("tcId " + std::to_string(number(t, "tcId")));
      const std::string_view result = t["result"];
      auto okm =
          hkdf(hex_field(t, "ikm"), hex_field(t, "salt"), hex_field(t, "info"), number(t, "size"));
      if (result == "valid") {
        ASSERT_TRUE(okm.ok());
        EXPECT_EQ(okm.value(), hex_field(t, "okm"));
      } else {
        ASSERT_EQ(result, "invalid");
        ASSERT_FALSE(okm.ok());
        EXPECT_EQ(okm.error().kind(), ErrorKind::CryptoFailure);
      }
    }
  }
}

TEST(HkdfTest, ExpandLimitIs255Blocks) {
  const std::array<std::uint8_t, 32> prk{1, 2, 3};
  std::vector<std::uint8_t> max(255 * 32);
  ASSERT_TRUE(hkdf_sha256_expand(max, prk, {}).ok());
  // A shorter output is a prefix of a longer one, block boundaries included.
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 8159u}) {
    std::vector<std::uint8_t> out(size);
    ASSERT_TRUE(hkdf_sha256_expand(out, prk, {}).ok());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), max.begin())) << size;
  }
  std::vector<std::uint8_t> too_long(255 * 32 + 1);
  EXPECT_FALSE(hkdf_sha256_expand(too_long, prk, {}).ok());
}

}  // namespace
}  // namespace tindlebox
