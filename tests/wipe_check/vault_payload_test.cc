// The memory that opening and sealing hand back. A marker stands in decrypted payload bytes
// (the padding, and a number inside the JSON text) and in the plaintext that a failed seal
// laid into the file buffer; no freed block may hold it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/seams.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/records_json.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kMarker[] = "0.72910384756102938475";

class VaultPayloadWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { watch("payload marker", std::string_view(kMarker)); }
};

// The marker sits inside the JSON text as a number in a member the reader skips, and
// fills the padding behind the text.
std::string payload_with_marker(std::string_view schema) {
  return R"({"x":[)" + std::string(128, ' ') + kMarker + R"(],"schema":)" + std::string(schema) +
         R"(,"created_at":1,"updated_at":2,"entries":[["0f","n","c",12,"english",3,4,"pn","pc"]]})";
}

// A payload whose padding is, after 128 zero bytes, the marker over and over.
Bytes plaintext_with_marker(const std::string& json, std::uint64_t length_field) {
  Bytes plaintext = testing::payload_plaintext_with_length(length_field, json);
  plaintext.insert(plaintext.end(), 128, 0);
  for (int i = 0; i < 200; ++i) plaintext.insert(plaintext.end(), kMarker, kMarker + 22);
  return plaintext;
}

TEST_F(VaultPayloadWipeTest, OpeningLeavesNoDecryptedBytesBehind) {
  const testing::HeaderAndDek keys = testing::random_header_and_dek();
  const std::string good = payload_with_marker("1");
  const std::string schema_2 = payload_with_marker("2");
  struct Case {
    const char* name;
    Bytes plaintext;
    bool opens;
  };
  const Case cases[] = {
      {"opens", plaintext_with_marker(good, good.size()), true},
      {"schema 2", plaintext_with_marker(schema_2, schema_2.size()), false},
      {"length past the plaintext", plaintext_with_marker(good, 1u << 20), false},
      {"unreadable JSON", plaintext_with_marker(good, good.size() - 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = testing::seal_plaintext(keys.header, keys.dek.span(), c.plaintext);
    const Result<SealedFile> sealed = parse_vault_file(file);
    ASSERT_TRUE(sealed.ok());
    bool opened = false;
    EXPECT_TRUE(nothing_left_in(
        scan_while([&] { opened = open_payload(sealed.value(), keys.dek.span()).ok(); })));
    EXPECT_EQ(opened, c.opens);
  }
}

TEST_F(VaultPayloadWipeTest, ReadingATextLeavesNoCopyOfItBehind) {
  const std::string json = payload_with_marker("1");
  const Bytes exact(json.begin(), json.end());
  bool read = false;
  EXPECT_TRUE(nothing_left_in(scan_while([&] { read = read_vault_json(exact).ok(); })));
  EXPECT_TRUE(read);
}

TEST_F(VaultPayloadWipeTest, AFailedSealWipesThePlaintextInTheFileBuffer) {
  VaultData data = testing::empty_vault_data();
  data.entries.push_back(testing::make_test_entry(0));
  data.entries[0].name = kMarker;
  const OpenVault open_vault = testing::make_open_vault(data);
  for (const int fail_at : {1, 2}) {
    SCOPED_TRACE(fail_at);
    testing::FailingRandom failing(fail_at);
    testing::ScopedRandom scope(failing);
    ErrorKind kind = ErrorKind::Internal;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      Result<Bytes> file = seal_vault(open_vault);
      if (!file.ok()) kind = file.error().kind();
    })));
    EXPECT_EQ(kind, ErrorKind::RandomUnavailable);
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
