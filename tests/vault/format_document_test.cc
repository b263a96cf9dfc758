// docs/vault-format.md against the code: the document's worked example is built here from its
// inputs by the rules the document gives (key derivation, header layout, payload framing, the
// phrase's associated data), every value the document shows is compared with the result, and
// the library must open the file and read the document's JSON from it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/base64.h"
#include "bytes/byte_writer.h"
#include "bytes/hex.h"
#include "crypto/aead.h"
#include "crypto/sha256.h"
#include "recovery/recovery_key.h"
#include "vault/file_format.h"
#include "vault/key_derivation.h"
#include "vault/lifecycle.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fenced block of docs/vault-format.md whose info string ends in `name`, without its fences.
std::string block(const std::string& name) {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/docs/vault-format.md", std::ios::binary);
  EXPECT_TRUE(in) << "docs/vault-format.md";
  std::string line, text;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line.rfind("```", 0) == 0 && line.size() >= name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0) {
      inside = true;
    } else if (inside && line == "```") {
      return text;
    } else if (inside) {
      text += line + "\n";
    }
  }
  ADD_FAILURE() << "no block " << name << " in docs/vault-format.md";
  return {};
}

std::map<std::string, std::string> inputs() {
  std::map<std::string, std::string> values;
  std::istringstream lines(block("example-inputs"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) values[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return values;
}

Bytes from_hex(const std::string& hex) {
  Bytes bytes;
  std::string digits;
  for (const char c : hex) {
    if (c != ' ') digits.push_back(c);
  }
  EXPECT_EQ(digits.size() % 2, 0u) << hex;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

template <std::size_t N>
std::array<std::uint8_t, N> array_of(const std::string& hex) {
  const Bytes bytes = from_hex(hex);
  EXPECT_EQ(bytes.size(), N) << hex;
  std::array<std::uint8_t, N> out{};
  std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
  return out;
}

// "0000  54 49 ..." sixteen bytes a line, the first word the offset.
std::string dump(std::span<const std::uint8_t> bytes) {
  std::string text;
  char offset[20];
  for (std::size_t i = 0; i < bytes.size(); i += 16) {
    std::snprintf(offset, sizeof offset, "%04zx", i);
    text.append(offset).push_back(' ');
    for (std::size_t j = i; j < std::min(bytes.size(), i + 16); ++j) {
      text.push_back(' ');
      text.append(hex_lower(bytes.subspan(j, 1)));
    }
    text += "\n";
  }
  return text;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(VaultFormatDocument, TheWorkedExampleIsTheFileTheRulesMake) {
  std::map<std::string, std::string> in = inputs();
  std::string json = block("example-payload");
  ASSERT_FALSE(json.empty());
  json.pop_back();  // the line feed ending the block's one line

  // The recovery key text: the key bytes with their check group, and read back to them.
  const Bytes key_bytes = from_hex(in["recovery key bytes"]);
  const Result<RecoveryKey> recovery_key = parse_recovery_key(in["recovery key"]);
  ASSERT_TRUE(recovery_key.ok());
  EXPECT_EQ(Bytes(recovery_key.value().span().begin(), recovery_key.value().span().end()),
            key_bytes);
  ASSERT_EQ(in["recovery key"].size(), 77u);
  const std::array<std::uint8_t, 32> key_array = array_of<32>(in["recovery key bytes"]);
  EXPECT_EQ(in["recovery key"].substr(70), recovery_check(key_array).view());

  // The header and the key-encryption key.
  VaultHeader header;
  header.kdf_params = {static_cast<std::uint32_t>(std::stoul(in["memory_kib"])),
                       static_cast<std::uint32_t>(std::stoul(in["iterations"])),
                       static_cast<std::uint32_t>(std::stoul(in["parallelism"]))};
  header.vault_id = array_of<16>(in["vault_id"]);
  header.kdf_salt = array_of<16>(in["kdf_salt"]);
  header.hkdf_salt = array_of<32>(in["hkdf_salt"]);
  header.wrap_nonce = array_of<24>(in["wrap_nonce"]);
  const std::string& password = in["master password"];
  const Result<Key32> kek = derive_kek(bytes_of(password), recovery_key.value(), header);
  ASSERT_TRUE(kek.ok());
  EXPECT_EQ(hex_lower(kek.value().span()), in["key-encryption key"]);
  const Key32 dek(std::span<const std::uint8_t, 32>(array_of<32>(in["data key"])));
  const Result<std::array<std::uint8_t, 48>> wrapped = wrap_dek(kek.value(), dek, header);
  ASSERT_TRUE(wrapped.ok());
  header.wrapped_dek = wrapped.value();

  // The entry's sealed phrase, from the associated data the document lays out.
  const Result<VaultData> records = read_vault_json(bytes_of(json));
  ASSERT_TRUE(records.ok()) << json;
  ASSERT_EQ(records.value().entries.size(), 1u);
  const Entry& entry = records.value().entries[0];
  const Bytes phrase_nonce = from_hex(in["phrase_nonce"]);
  EXPECT_EQ(entry.phrase_nonce, base64_encode(phrase_nonce));
  Bytes ad(bytes_of("tindlebox/entries/entry-phrase-seal/v1").begin(),
           bytes_of("tindlebox/entries/entry-phrase-seal/v1").end());
  ad.insert(ad.end(), header.vault_id.begin(), header.vault_id.end());
  for (const std::string* text : {&entry.id, &entry.chain_id}) {
    for (int shift = 0; shift < 32; shift += 8) {
      ad.push_back(static_cast<std::uint8_t>(text->size() >> shift));
    }
    ad.insert(ad.end(), text->begin(), text->end());
  }
  const std::string& phrase = in["phrase"];
  Bytes sealed_phrase(phrase.size() + kAeadTagBytes);
  ASSERT_TRUE(aead_seal(sealed_phrase, bytes_of(phrase), ad,
                        std::span<const std::uint8_t, 24>(phrase_nonce.data(), 24), dek.span())
                  .ok());
  EXPECT_EQ(entry.phrase_ciphertext, base64_encode(sealed_phrase));

  // The file: header, payload nonce, length, and the sealed bucket of length, JSON and zeros.
  const std::size_t bucket = kPaddingBuckets[0];
  const std::array<std::uint8_t, 24> payload_nonce = array_of<24>(in["payload_nonce"]);
  const std::array<std::uint8_t, kHeaderBytes> header_bytes = encode_header(header);
  Bytes file(kCiphertextOffset + bucket + kAeadTagBytes);
  ByteWriter out(file);
  std::span<std::uint8_t> sealed;
  ASSERT_TRUE(out.write_bytes(header_bytes) && out.write_bytes(payload_nonce) &&
              out.write_u64(bucket + kAeadTagBytes) && out.take(bucket + kAeadTagBytes, &sealed));
  Bytes plaintext(bucket, 0);
  ByteWriter payload(plaintext);
  ASSERT_TRUE(payload.write_u64(json.size()) && payload.write_bytes(bytes_of(json)));
  ASSERT_TRUE(aead_seal(sealed, plaintext, header_bytes, payload_nonce, dek.span()).ok());

  EXPECT_EQ(std::to_string(file.size()), in["file size"]);
  std::array<std::uint8_t, kSha256Bytes> digest{};
  sha256(digest, {std::span<const std::uint8_t>(file)});
  EXPECT_EQ(hex_lower(digest), in["file SHA-256"]);
  EXPECT_EQ(dump(std::span<const std::uint8_t>(file).first(kCiphertextOffset)),
            block("example-file-start"));

  // The library reads the file as the document says: the same records, written back to the
  // document's JSON, byte for byte.
  const Result<OpenVault> opened = unlock_vault(bytes_of(password), in["recovery key"], file);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.value().records, records.value());
  SecretBytes written;
  ASSERT_TRUE(write_vault_json(opened.value().records, written).ok());
  EXPECT_EQ(std::string(written.begin(), written.end()), json);
  EXPECT_EQ(hex_lower(opened.value().dek.span()), in["data key"]);
}

}  // namespace
}  // namespace tindlebox
