#include "vault/file_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "support/seams.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::from_hex;

std::uint64_t load_le(const std::uint8_t* p, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

void put_le(std::uint8_t* p, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string json_of(const VaultData& vault) {
  SecretBytes out;
  EXPECT_TRUE(write_vault_json(vault, out).ok());
  return std::string(out.begin(), out.end());
}

Bytes seal_ok(const OpenVault& open_vault) {
  Result<Bytes> file = seal_vault(open_vault);
  EXPECT_TRUE(file.ok());
  return file.ok() ? std::move(file).value() : Bytes{};
}

Result<VaultData> parse_and_open(const Bytes& file, const Key32& dek) {
  Result<SealedFile> sealed = parse_vault_file(file);
  if (!sealed.ok()) return sealed.take_error();
  return open_payload(sealed.value(), dek.span());
}

// A vault whose JSON text is exactly `json_bytes` long (one entry with a long name).
VaultData vault_with_json_size(std::size_t json_bytes) {
  VaultData vault = testing::empty_vault_data();
  vault.entries.push_back(testing::make_test_entry(0));
  vault.entries[0].name.clear();
  const std::size_t base = vault_json_size(vault);
  vault.entries[0].name.assign(json_bytes - base, 'a');
  return vault;
}

VaultHeader patterned_header() {
  VaultHeader h;
  h.reserved = 0x0a0b;
  h.kdf_params = {131072, 4, 2};
  for (std::size_t i = 0; i < 16; ++i) h.vault_id[i] = static_cast<std::uint8_t>(0x10 + i);
  for (std::size_t i = 0; i < 16; ++i) h.kdf_salt[i] = static_cast<std::uint8_t>(0x20 + i);
  for (std::size_t i = 0; i < 32; ++i) h.hkdf_salt[i] = static_cast<std::uint8_t>(0x30 + i);
  for (std::size_t i = 0; i < 24; ++i) h.wrap_nonce[i] = static_cast<std::uint8_t>(0x50 + i);
  for (std::size_t i = 0; i < 48; ++i) h.wrapped_dek[i] = static_cast<std::uint8_t>(0x70 + i);
  return h;
}

// ---- Header encoding ----

TEST(EncodeHeader, LaysOutEveryFieldAtItsOffset) {
  const Bytes expected = from_hex(
      "54494e444c423031"                                                  // "TINDLB01"
      "0100"                                                              // format version 1
      "0b0a"                                                              // reserved
      "00000200"                                                          // memory_kib 131072
      "04000000"                                                          // iterations
      "02000000"                                                          // parallelism
      "101112131415161718191a1b1c1d1e1f"                                  // vault_id
      "202122232425262728292a2b2c2d2e2f"                                  // kdf_salt
      "303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f"  // hkdf_salt
      "505152535455565758595a5b5c5d5e5f6061626364656667"                  // wrap_nonce
      "707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d8e8f"  // wrapped_dek
      "909192939495969798999a9b9c9d9e9f");
  const VaultHeader header = patterned_header();
  const auto full = encode_header(header);
  const auto prefix = encode_header_prefix(header);
  EXPECT_EQ(Bytes(full.begin(), full.end()), expected);
  EXPECT_EQ(Bytes(prefix.begin(), prefix.end()), Bytes(expected.begin(), expected.begin() + 88));
}

// ---- Sealing ----

TEST(SealVault, NewVaultHasTheDocumentedLayout) {
  const OpenVault open_vault = testing::make_open_vault(testing::empty_vault_data());
  const Bytes file = seal_ok(open_vault);
  ASSERT_EQ(file.size(), 65744u);
  const auto header = testing::layout_header_bytes(open_vault.header);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_EQ(Bytes(file.begin() + 184, file.begin() + 192), from_hex("1000010000000000"));

  const auto plaintext = testing::open_file_plaintext(file, open_vault.dek.span());
  ASSERT_TRUE(plaintext.has_value());
  ASSERT_EQ(plaintext->size(), 65536u);
  const std::string json = json_of(open_vault.records);
  EXPECT_EQ(load_le(plaintext->data(), 8), json.size());
  EXPECT_EQ(std::string(plaintext->begin() + 8, plaintext->begin() + 8 + json.size()), json);
}

TEST(SealVault, OpensToTheSameRecords) {
  VaultData data = testing::empty_vault_data(1700000000);
  for (std::size_t i = 0; i < 300; ++i) data.entries.push_back(testing::make_test_entry(i));
  data.updated_at = 1700009999;
  OpenVault open_vault = testing::make_open_vault(data);
  open_vault.header.reserved = 7;
  const Bytes file = seal_ok(open_vault);

  const Result<SealedFile> sealed = parse_vault_file(file);
  ASSERT_TRUE(sealed.ok());
  EXPECT_EQ(sealed.value().header, open_vault.header);
  EXPECT_TRUE(std::equal(sealed.value().payload_nonce.begin(), sealed.value().payload_nonce.end(),
                         file.begin() + 160));
  EXPECT_EQ(sealed.value().ciphertext.data(), file.data() + 192);
  EXPECT_EQ(sealed.value().ciphertext.size(), file.size() - 192);

  const Result<VaultData> opened = open_payload(sealed.value(), open_vault.dek.span());
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.value(), data);
}

TEST(SealVault, ResealsKeepTheHeaderAndChangeEverythingElse) {
  const OpenVault open_vault = testing::make_open_vault(testing::empty_vault_data());
  const Bytes first = seal_ok(open_vault);
  const Bytes second = seal_ok(open_vault);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 160, second.begin()));
  EXPECT_FALSE(std::equal(first.begin() + 160, first.begin() + 184, second.begin() + 160));
  EXPECT_FALSE(std::equal(first.begin() + 192, first.end(), second.begin() + 192));

  // The padding is fresh random bytes each time, not zeros.
  const auto p1 = testing::open_file_plaintext(first, open_vault.dek.span());
  const auto p2 = testing::open_file_plaintext(second, open_vault.dek.span());
  ASSERT_TRUE(p1.has_value() && p2.has_value());
  const std::size_t padding_start = 8 + json_of(open_vault.records).size();
  const Bytes pad1(p1->begin() + padding_start, p1->end());
  const Bytes pad2(p2->begin() + padding_start, p2->end());
  EXPECT_NE(pad1, pad2);
  EXPECT_NE(std::count(pad1.begin(), pad1.end(), 0), static_cast<long>(pad1.size()));

  // A file opened again and re-sealed still carries the same header bytes.
  const Result<SealedFile> sealed = parse_vault_file(second);
  ASSERT_TRUE(sealed.ok());
  OpenVault reopened;
  reopened.header = sealed.value().header;
  reopened.dek = open_vault.dek;
  const Result<VaultData> data = open_payload(sealed.value(), open_vault.dek.span());
  ASSERT_TRUE(data.ok());
  reopened.records = data.value();
  const Bytes third = seal_ok(reopened);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 160, third.begin()));
}

TEST(SealVault, ChoosesTheSmallestBucketThatHoldsTheText) {
  struct Case {
    std::size_t json_bytes;
    std::size_t file_bytes;
  };
  const Case cases[] = {
      {65528, 65744}, {65529, 262352}, {262136, 262352}, {262137, 1048784}, {67108856, 67109072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json_bytes);
    const OpenVault open_vault = testing::make_open_vault(vault_with_json_size(c.json_bytes));
    ASSERT_EQ(vault_json_size(open_vault.records), c.json_bytes);
    const Bytes file = seal_ok(open_vault);
    EXPECT_EQ(file.size(), c.file_bytes);
    EXPECT_EQ(load_le(file.data() + 184, 8), c.file_bytes - 192);
    if (c.json_bytes <= 262137) {
      const Result<VaultData> opened = parse_and_open(file, open_vault.dek);
      ASSERT_TRUE(opened.ok());
      EXPECT_EQ(opened.value(), open_vault.records);
    }
  }
}

TEST(SealVault, RejectsATextTooLargeForTheLargestBucket) {
  const OpenVault open_vault = testing::make_open_vault(vault_with_json_size(67108857));
  const Result<Bytes> file = seal_vault(open_vault);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(file.error().detail(), detail_text::kVaultTooLarge);
}

TEST(SealVault, ReportsAFailingRandomSource) {
  // Call 1 draws the padding and call 2 the nonce; a full bucket has no padding to draw.
  struct Case {
    const char* name;
    std::size_t json_bytes;
    int fail_at;
  };
  const Case cases[] = {
      {"padding", 1000, 1},
      {"nonce", 1000, 2},
      {"nonce of a full bucket", 65528, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenVault open_vault = testing::make_open_vault(vault_with_json_size(c.json_bytes));
    const VaultData before = open_vault.records;
    testing::FailingRandom failing(c.fail_at);
    testing::ScopedRandom scope(failing);
    const Result<Bytes> file = seal_vault(open_vault);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().kind(), ErrorKind::RandomUnavailable);
    EXPECT_EQ(failing.calls(), c.fail_at);
    EXPECT_EQ(open_vault.records, before);
  }
}

TEST(SealVault, LeavesTheOpenVaultUnchanged) {
  VaultData data = testing::empty_vault_data();
  data.entries.push_back(testing::make_test_entry(1));
  const OpenVault open_vault = testing::make_open_vault(data);
  const VaultHeader header = open_vault.header;
  const Key32 dek = open_vault.dek;
  (void)seal_ok(open_vault);
  EXPECT_EQ(open_vault.records, data);
  EXPECT_EQ(open_vault.header, header);
  EXPECT_TRUE(std::equal(dek.data(), dek.data() + 32, open_vault.dek.data()));
}

// ---- Parsing and opening a changed file ----

struct TamperCase {
  const char* name;
  std::function<void(Bytes&)> change;
  std::optional<ErrorKind> parse_error;  // nullopt: the file still parses
  ErrorKind open_error;                  // for files that parse
};

void set_u32(Bytes& f, std::size_t offset, std::uint32_t v) { put_le(f.data() + offset, v, 4); }
void flip(Bytes& f, std::size_t offset) { f[offset] ^= 0x01; }
void set_length_field(Bytes& f, std::uint64_t v) { put_le(f.data() + 184, v, 8); }

std::vector<TamperCase> tamper_cases() {
  constexpr auto kFormat = ErrorKind::InvalidFormat;
  constexpr auto kVersion = ErrorKind::UnsupportedVersion;
  constexpr auto kTampered = ErrorKind::Tampered;
  return {
      {"unchanged", [](Bytes&) {}, std::nullopt, kTampered},
      {"empty", [](Bytes& f) { f.clear(); }, kFormat, kTampered},
      {"207 bytes", [](Bytes& f) { f.resize(207); }, kFormat, kTampered},
      {"magic first byte", [](Bytes& f) { flip(f, 0); }, kFormat, kTampered},
      {"magic last byte", [](Bytes& f) { f[7] = '2'; }, kFormat, kTampered},
      {"version 2", [](Bytes& f) { f[8] = 2; }, kVersion, kTampered},
      {"version 0", [](Bytes& f) { f[8] = 0; }, kVersion, kTampered},
      {"version 0x0101", [](Bytes& f) { f[9] = 1; }, kVersion, kTampered},
      {"wrong magic and version 2",
       [](Bytes& f) {
         f[0] = 'X';
         f[8] = 2;
       },
       kFormat, kTampered},
      {"version 2 and memory out of range",
       [](Bytes& f) {
         f[8] = 2;
         set_u32(f, 12, 1);
       },
       kVersion, kTampered},
      {"memory_kib 8191", [](Bytes& f) { set_u32(f, 12, 8191); }, kFormat, kTampered},
      {"memory_kib 1048577", [](Bytes& f) { set_u32(f, 12, 1048577); }, kFormat, kTampered},
      {"iterations 0", [](Bytes& f) { set_u32(f, 16, 0); }, kFormat, kTampered},
      {"iterations 11", [](Bytes& f) { set_u32(f, 16, 11); }, kFormat, kTampered},
      {"parallelism 0", [](Bytes& f) { set_u32(f, 20, 0); }, kFormat, kTampered},
      {"parallelism 9", [](Bytes& f) { set_u32(f, 20, 9); }, kFormat, kTampered},
      {"memory out of range and length field wrong",
       [](Bytes& f) {
         set_u32(f, 12, 0);
         set_length_field(f, 0);
       },
       kFormat, kTampered},
      {"memory_kib changed within range", [](Bytes& f) { set_u32(f, 12, 8193); }, std::nullopt,
       kTampered},
      {"iterations changed within range", [](Bytes& f) { set_u32(f, 16, 10); }, std::nullopt,
       kTampered},
      {"parallelism changed within range", [](Bytes& f) { set_u32(f, 20, 8); }, std::nullopt,
       kTampered},
      {"reserved 7", [](Bytes& f) { f[10] = 7; }, std::nullopt, kTampered},
      {"reserved high byte", [](Bytes& f) { f[11] = 0x80; }, std::nullopt, kTampered},
      {"vault_id", [](Bytes& f) { flip(f, 24); }, std::nullopt, kTampered},
      {"kdf_salt", [](Bytes& f) { flip(f, 55); }, std::nullopt, kTampered},
      {"hkdf_salt", [](Bytes& f) { flip(f, 56); }, std::nullopt, kTampered},
      {"wrap_nonce", [](Bytes& f) { flip(f, 100); }, std::nullopt, kTampered},
      {"wrapped_dek", [](Bytes& f) { flip(f, 159); }, std::nullopt, kTampered},
      {"payload nonce first byte", [](Bytes& f) { flip(f, 160); }, std::nullopt, kTampered},
      {"payload nonce last byte", [](Bytes& f) { flip(f, 183); }, std::nullopt, kTampered},
      {"length field one more", [](Bytes& f) { set_length_field(f, f.size() - 192 + 1); }, kFormat,
       kTampered},
      {"length field one less", [](Bytes& f) { set_length_field(f, f.size() - 192 - 1); }, kFormat,
       kTampered},
      {"length field 0", [](Bytes& f) { set_length_field(f, 0); }, kFormat, kTampered},
      {"length field high byte", [](Bytes& f) { f[191] = 1; }, kFormat, kTampered},
      {"length field 2^64-1", [](Bytes& f) { set_length_field(f, ~std::uint64_t{0}); }, kFormat,
       kTampered},
      // The right length plus 2^32 or 2^63: what is left after narrowing to a 32-bit size_t,
      // or to a sign bit, would match the file.
      {"length field 2^32 too large",
       [](Bytes& f) { set_length_field(f, f.size() - 192 + (std::uint64_t{1} << 32)); }, kFormat,
       kTampered},
      {"length field 2^63 too large",
       [](Bytes& f) { set_length_field(f, f.size() - 192 + (std::uint64_t{1} << 63)); }, kFormat,
       kTampered},
      {"byte appended", [](Bytes& f) { f.push_back(0); }, kFormat, kTampered},
      {"last byte cut", [](Bytes& f) { f.pop_back(); }, kFormat, kTampered},
      {"byte appended, length field to match",
       [](Bytes& f) {
         f.push_back(0);
         set_length_field(f, f.size() - 192);
       },
       std::nullopt, kTampered},
      {"last byte cut, length field to match",
       [](Bytes& f) {
         f.pop_back();
         set_length_field(f, f.size() - 192);
       },
       std::nullopt, kTampered},
      {"ciphertext first byte", [](Bytes& f) { flip(f, 192); }, std::nullopt, kTampered},
      {"ciphertext middle byte", [](Bytes& f) { flip(f, f.size() / 2); }, std::nullopt, kTampered},
      {"tag first byte", [](Bytes& f) { flip(f, f.size() - 16); }, std::nullopt, kTampered},
      {"tag last byte", [](Bytes& f) { f.back() ^= 0x80; }, std::nullopt, kTampered},
  };
}

// parse_vault_start on the file's first 192 bytes and its size agrees with parse_vault_file on
// the whole file: the same error, or the same header and nonce.
void expect_start_parses_alike(const Bytes& file, const Result<SealedFile>& whole) {
  const std::span<const std::uint8_t> start =
      std::span(file).first(std::min<std::size_t>(file.size(), 192));
  const Result<SealedFile> from_start = parse_vault_start(start, file.size());
  ASSERT_EQ(from_start.ok(), whole.ok());
  if (!whole.ok()) {
    EXPECT_EQ(from_start.error().kind(), whole.error().kind());
    return;
  }
  EXPECT_EQ(encode_header(from_start.value().header), encode_header(whole.value().header));
  EXPECT_EQ(from_start.value().payload_nonce, whole.value().payload_nonce);
  EXPECT_TRUE(from_start.value().ciphertext.empty());
}

TEST(ParseAndOpen, ChangedFilesFailWithTheirKind) {
  VaultData data = testing::empty_vault_data();
  data.entries.push_back(testing::make_test_entry(5));
  const OpenVault open_vault = testing::make_open_vault(data);
  const Bytes original = seal_ok(open_vault);

  for (const TamperCase& c : tamper_cases()) {
    SCOPED_TRACE(c.name);
    Bytes file = original;
    c.change(file);
    const Result<SealedFile> sealed = parse_vault_file(file);
    expect_start_parses_alike(file, sealed);
    if (c.parse_error.has_value()) {
      ASSERT_FALSE(sealed.ok());
      EXPECT_EQ(sealed.error().kind(), *c.parse_error);
      continue;
    }
    ASSERT_TRUE(sealed.ok());
    const Result<VaultData> opened = open_payload(sealed.value(), open_vault.dek.span());
    if (file == original) {
      ASSERT_TRUE(opened.ok());
      EXPECT_EQ(opened.value(), data);
      continue;
    }
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), c.open_error);
  }
}

TEST(ParseAndOpen, NoBitOfHeaderNonceOrLengthCanBeChanged) {
  const OpenVault open_vault = testing::make_open_vault(testing::empty_vault_data());
  const Bytes original = seal_ok(open_vault);
  for (std::size_t offset = 0; offset < 192; ++offset) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes file = original;
      file[offset] ^= static_cast<std::uint8_t>(1u << bit);
      const Result<VaultData> opened = parse_and_open(file, open_vault.dek);
      ASSERT_FALSE(opened.ok()) << offset << "/" << bit;
      const ErrorKind kind = opened.error().kind();
      if (offset < 8 || offset >= 184) {  // magic, length field
        EXPECT_EQ(kind, ErrorKind::InvalidFormat) << offset << "/" << bit;
      } else if (offset < 10) {  // version
        EXPECT_EQ(kind, ErrorKind::UnsupportedVersion) << offset << "/" << bit;
      } else if (offset >= 12 && offset < 24) {  // cost parameters: in range or not
        EXPECT_TRUE(kind == ErrorKind::InvalidFormat || kind == ErrorKind::Tampered)
            << offset << "/" << bit;
      } else {
        EXPECT_EQ(kind, ErrorKind::Tampered) << offset << "/" << bit;
      }
    }
  }
}

TEST(ParseAndOpen, WrongDekIsTampered) {
  const OpenVault open_vault = testing::make_open_vault(testing::empty_vault_data());
  const Bytes file = seal_ok(open_vault);
  Key32 other = open_vault.dek;
  other[31] ^= 0x01;
  const Result<VaultData> opened = parse_and_open(file, other);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().kind(), ErrorKind::Tampered);
}

// Files written directly to the limits of the reader, with a valid header and length field.
Bytes file_of_length(std::size_t length) {
  Bytes file(length);
  const auto header = testing::layout_header_bytes(testing::random_header_and_dek().header);
  std::copy(header.begin(), header.end(), file.begin());
  set_length_field(file, length - 192);
  return file;
}

TEST(ParseVaultFile, AcceptsFileLengthsFrom208To67109072) {
  struct Case {
    std::size_t length;
    bool parses;
  };
  const Case cases[] = {{207, false}, {208, true}, {67109072, true}, {67109073, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes file = file_of_length(c.length >= 192 ? c.length : 192);
    file.resize(c.length);
    const Result<SealedFile> sealed = parse_vault_file(file);
    expect_start_parses_alike(file, sealed);
    ASSERT_EQ(sealed.ok(), c.parses);
    if (sealed.ok()) {
      EXPECT_EQ(sealed.value().ciphertext.size(), c.length - 192);
    } else {
      EXPECT_EQ(sealed.error().kind(), ErrorKind::InvalidFormat);
    }
  }
}

// ---- Payload rules, sealed under the right key by another writer ----

std::string payload_json(std::string_view schema, std::string_view entries) {
  return R"({"schema":)" + std::string(schema) + R"(,"created_at":1,"updated_at":2,"entries":[)" +
         std::string(entries) + "]}";
}

std::string minimal_entries(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out.push_back(',');
    out += R"(["","","",12,"",0,0,"",""])";
  }
  return out;
}

TEST(OpenPayload, AppliesThePayloadRules) {
  const std::string good = payload_json("1", "");
  const std::string at_limit = payload_json("1", minimal_entries(100000));
  const std::string over_limit = payload_json("1", minimal_entries(100001));
  struct Case {
    const char* name;
    Bytes plaintext;
    std::optional<ErrorKind> error;  // nullopt: opens
    std::size_t entries = 0;
  };
  const std::vector<Case> cases = {
      {"bucket-sized payload", testing::payload_plaintext(good, 65536 - 8 - good.size()),
       std::nullopt},
      {"no padding at all", testing::payload_plaintext(good), std::nullopt},
      {"length not a bucket size", testing::payload_plaintext(good, 3), std::nullopt},
      {"padding that continues the text",
       [&] {
         Bytes p = testing::payload_plaintext(good);
         const std::string tail = ",\"x\":1}  ";
         p.insert(p.end(), tail.begin(), tail.end());
         return p;
       }(),
       std::nullopt},
      {"100000 entries", testing::payload_plaintext(at_limit, 100), std::nullopt, 100000},
      {"empty plaintext", Bytes{}, ErrorKind::InvalidFormat},
      {"7-byte plaintext", Bytes(7, 0), ErrorKind::InvalidFormat},
      {"8-byte plaintext, length 0", Bytes(8, 0), ErrorKind::InvalidFormat},
      {"length 0", testing::payload_plaintext_with_length(0, good, 100), ErrorKind::InvalidFormat},
      {"length one past the plaintext",
       testing::payload_plaintext_with_length(good.size() + 1, good), ErrorKind::InvalidFormat},
      {"length 2^64-1", testing::payload_plaintext_with_length(~std::uint64_t{0}, good, 100),
       ErrorKind::InvalidFormat},
      {"length of the text plus 2^32",
       testing::payload_plaintext_with_length(good.size() + (std::uint64_t{1} << 32), good, 100),
       ErrorKind::InvalidFormat},
      {"length cuts the text", testing::payload_plaintext_with_length(good.size() - 1, good, 100),
       ErrorKind::InvalidFormat},
      {"length takes in a byte after the text",
       testing::payload_plaintext_with_length(good.size() + 1, good + "x", 100),
       ErrorKind::InvalidFormat},
      {"unreadable JSON", testing::payload_plaintext("{\"schema\":1", 100),
       ErrorKind::InvalidFormat},
      {"schema 2", testing::payload_plaintext(payload_json("2", ""), 100),
       ErrorKind::InvalidFormat},
      {"schema 0", testing::payload_plaintext(payload_json("0", ""), 100),
       ErrorKind::InvalidFormat},
      {"100001 entries", testing::payload_plaintext(over_limit, 100), ErrorKind::InvalidFormat},
  };
  const testing::HeaderAndDek keys = testing::random_header_and_dek();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = testing::seal_plaintext(keys.header, keys.dek.span(), c.plaintext);
    const Result<VaultData> opened = parse_and_open(file, keys.dek);
    if (c.error.has_value()) {
      ASSERT_FALSE(opened.ok());
      EXPECT_EQ(opened.error().kind(), *c.error);
    } else {
      ASSERT_TRUE(opened.ok());
      EXPECT_EQ(opened.value().schema, 1);
      EXPECT_EQ(opened.value().entries.size(), c.entries);
    }
  }
}

TEST(OpenPayload, ACiphertextShorterThanTheTagIsTampered) {
  const testing::HeaderAndDek keys = testing::random_header_and_dek();
  const Bytes short_ciphertext(15, 0);
  SealedFile sealed;
  sealed.header = keys.header;
  sealed.ciphertext = short_ciphertext;
  const Result<VaultData> opened = open_payload(sealed, keys.dek.span());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().kind(), ErrorKind::Tampered);
}

}  // namespace
}  // namespace tindlebox
