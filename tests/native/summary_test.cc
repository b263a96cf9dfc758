// The status documents, byte for byte: the summary of hand-built vaults (escapes, order, the
// members left out), the security information, and the vault identifier text.
#include "native/summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "native/documents.h"

namespace tindlebox {
namespace {

Entry entry(std::string id, std::string name, std::string chain_id, std::uint8_t word_count,
            std::string language, std::uint64_t created_at, std::uint64_t last_verified_at) {
  Entry e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.chain_id = std::move(chain_id);
  e.word_count = word_count;
  e.language = std::move(language);
  e.created_at = created_at;
  e.last_verified_at = last_verified_at;
  e.phrase_nonce = "NONCE-MUST-NOT-APPEAR";
  e.phrase_ciphertext = "CIPHERTEXT-MUST-NOT-APPEAR";
  return e;
}

OpenVault open_vault_of(VaultData vault) {
  OpenVault open_vault;
  open_vault.records = std::move(vault);
  for (std::size_t i = 0; i < 32; ++i) open_vault.dek[i] = 0xD0;
  open_vault.header.vault_id.fill(0xAB);
  return open_vault;
}

std::string summary_of(const VaultData& vault) {
  Result<std::string> text = result_text(summarize(open_vault_of(vault)));
  EXPECT_TRUE(text.ok());
  return text.ok() ? text.value() : std::string();
}

TEST(Summary, EmptyVault) {
  EXPECT_EQ(summary_of(VaultData{1, 1700000000, 1700000000, {}}),
            R"({"schema":1,"created_at":1700000000,"updated_at":1700000000,"entries":[]})");
}

TEST(Summary, EntriesInStoredOrderWithoutTheirSealedPhrases) {
  VaultData vault{1, 10, 20, {}};
  vault.entries.push_back(
      entry("0123456789abcdef0123456789abcdef", "Cold wallet", "bitcoin", 24, "English", 11, 12));
  vault.entries.push_back(
      entry("ffffffffffffffffffffffffffffffff", "Zweites", "ethereum", 12, "Japanese", 13, 14));
  EXPECT_EQ(summary_of(vault),
            R"({"schema":1,"created_at":10,"updated_at":20,"entries":[)"
            R"({"id":"0123456789abcdef0123456789abcdef","name":"Cold wallet","chain_id":"bitcoin",)"
            R"("word_count":24,"language":"English","created_at":11,"last_verified_at":12},)"
            R"({"id":"ffffffffffffffffffffffffffffffff","name":"Zweites","chain_id":"ethereum",)"
            R"("word_count":12,"language":"Japanese","created_at":13,"last_verified_at":14}]})");
}

TEST(Summary, EscapesOnlyQuoteBackslashAndControlCharacters) {
  VaultData vault{1, 0, 0, {}};
  vault.entries.push_back(entry("id",
                                std::string("a\"b\\c\nd\te\x01"
                                            "f\x7F"
                                            "g\0h",
                                            15),
                                "K\xC3\xB6ln/\xE2\x82\xAC", 12, "English", 0, 0));
  EXPECT_EQ(summary_of(vault),
            "{\"schema\":1,\"created_at\":0,\"updated_at\":0,\"entries\":[{\"id\":\"id\","
            "\"name\":\"a\\\"b\\\\c\\nd\\te\\u0001f\x7Fg\\u0000h\","
            "\"chain_id\":\"K\xC3\xB6ln/\xE2\x82\xAC\",\"word_count\":12,\"language\":\"English\","
            "\"created_at\":0,\"last_verified_at\":0}]}");
}

TEST(Summary, LargestValuesInPlainDecimal) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  VaultData vault{65535, kMax, kMax, {}};
  vault.entries.push_back(entry("", "", "", 255, "", kMax, 0));
  EXPECT_EQ(summary_of(vault),
            R"({"schema":65535,"created_at":18446744073709551615,)"
            R"("updated_at":18446744073709551615,"entries":[{"id":"","name":"","chain_id":"",)"
            R"("word_count":255,"language":"","created_at":18446744073709551615,)"
            R"("last_verified_at":0}]})");
}

TEST(SecurityInfo, CreationCostAndOtherCost) {
  VaultHeader header;
  header.kdf_params = kCreationKdfParams;
  Result<std::string> info = result_text(security_info_of(header));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value(),
            R"({"format_version":1,"cipher":"XChaCha20-Poly1305","kdf":"Argon2id v1.3",)"
            R"("memory_kib":131072,"iterations":4,"parallelism":2,"factor_model":)"
            R"("Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256",)"
            R"("padding":"Authenticated fixed-size buckets"})");

  header.kdf_params = KdfParams{4294967295u, 10, 8};
  info = result_text(security_info_of(header));
  ASSERT_TRUE(info.ok());
  EXPECT_NE(info.value().find(R"("memory_kib":4294967295,"iterations":10,"parallelism":8,)"),
            std::string::npos);
}

TEST(VaultIdText, LowercaseHexInStoredOrder) {
  VaultHeader header;
  for (std::size_t i = 0; i < 16; ++i) header.vault_id[i] = static_cast<std::uint8_t>(i * 0x11);
  EXPECT_EQ(vault_id_of(header).text(), "00112233445566778899aabbccddeeff");
  header.vault_id = {0x0f, 0xf0, 0xa5, 0x5a, 0x01, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc3};
  EXPECT_EQ(vault_id_of(header).text(), "0ff0a55a0110000000000000000000c3");
}

}  // namespace
}  // namespace tindlebox
