// The KEK derivation and the DEK wrap, checked against an independent computation straight on
// libargon2 and libsodium, plus the order of the checks, the binding of the wrap to every header
// field, and a header demanding more memory than the process may have.
#include "vault/key_derivation.h"

#include <argon2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "support/test_data.h"
#include "support/vault_fixtures.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, while GCC defines __SANITIZE_ADDRESS__ instead, so both are
// asked. Should both hold, the second definition is identical to the first and therefore allowed.
#define TB_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TB_UNDER_ASAN 1
#endif

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compared word for word with the error's detail, so a change of the wording or of either limit in
// the library has to be made here too.
constexpr std::string_view kPasswordDetail = "Masterpasswort muss 12 bis 1024 Bytes lang sein";
using testing::kCheapKdfParams;

// Every salt, id and nonce gets its own run of byte values (vault_id 0x10 to 0x1F, hkdf_salt 0x40
// to 0x5F, kdf_salt 0x80 to 0x8F, wrap_nonce 0xC0 to 0xD7). No value occurs in two fields, so
// mixing two of them up changes the result. wrapped_dek is left for the caller to fill.
VaultHeader cheap_header() {
  VaultHeader h;
  std::iota(h.hkdf_salt.begin(), h.hkdf_salt.end(), 0x40);
  std::iota(h.vault_id.begin(), h.vault_id.end(), 0x10);
  std::iota(h.kdf_salt.begin(), h.kdf_salt.end(), 0x80);
  std::iota(h.wrap_nonce.begin(), h.wrap_nonce.end(), 0xC0);
  h.kdf_params = kCheapKdfParams;
  h.reserved = 0;
  return h;
}

// Counts up from `first`: key_filled(0xA0) holds 0xA0 to 0xBF. The wrap tests use it for the data
// key as well.
RecoveryKey key_filled(std::uint8_t first) {
  std::array<std::uint8_t, 32> bytes{};
  std::iota(bytes.begin(), bytes.end(), first);
  return RecoveryKey(bytes);
}

Bytes as_bytes(const Key32& key) { return Bytes(key.data(), key.data() + 32); }

// Least significant byte first, whatever the host's byte order: 1 becomes 01 00.
void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Little-endian like put_u16: 8192 (0x2000) becomes 00 20 00 00.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Appends the raw bytes without a length, since N fixes the size of the field.
template <std::size_t N>
void put(Bytes& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The KEK computed step by step without the library's wrappers: Argon2id through
// argon2id_hash_raw, then HKDF-SHA-256 as two plain HMACs (one output block).
Bytes reference_kek(const Bytes& password, const RecoveryKey& recovery, const VaultHeader& h) {
  std::uint8_t stretched[32];
  EXPECT_EQ(argon2id_hash_raw(h.kdf_params.iterations, h.kdf_params.memory_kib,
                              h.kdf_params.parallelism, password.data(), password.size(),
                              h.kdf_salt.data(), h.kdf_salt.size(), stretched, 32),
            ARGON2_OK);
  Bytes block;
  // Each half is preceded by its length as four little-endian bytes (20 00 00 00), giving 4 + 32 +
  // 4 + 32 = 72 bytes. The stretched password comes first; swapping the halves would give another
  // KEK.
  put_u32(block, 32);
  block.insert(block.end(), stretched, stretched + 32);
  put_u32(block, 32);
  block.insert(block.end(), recovery.data(), recovery.data() + 32);
  EXPECT_EQ(block.size(), 72u);

  std::uint8_t prk[32];
  // HKDF's extract step: the salt is the HMAC key and the block is the message. This libsodium
  // call takes a key of exactly 32 bytes, which is the length of hkdf_salt.
  crypto_auth_hmacsha256(prk, block.data(), block.size(), h.hkdf_salt.data());
  Bytes info = testing::bytes_of("tindlebox/vault/kek-derive/v1");
  // HKDF's expand step ends each block's input with a counter starting at 1. The first block has
  // no predecessor to put in front of the info, and its 32 bytes are already the whole KEK.
  info.push_back(0x01);
  std::uint8_t kek[32];
  crypto_auth_hmacsha256(kek, info.data(), info.size(), prk);
  return Bytes(kek, kek + 32);
}

// The 88 header bytes ahead of wrap_nonce, written field by field.
Bytes reference_prefix(const VaultHeader& h) {
  // The sizes add up in writing order: 8 + 2 + 2 + 3 * 4 + 16 + 16 + 32 = 88. wrap_nonce and
  // wrapped_dek are not part of it.
  Bytes out = testing::bytes_of("TINDLB01");
  put_u16(out, 1);
  put_u16(out, h.reserved);
  put_u32(out, h.kdf_params.memory_kib);
  put_u32(out, h.kdf_params.iterations);
  put_u32(out, h.kdf_params.parallelism);
  put(out, h.vault_id);
  put(out, h.kdf_salt);
  put(out, h.hkdf_salt);
  EXPECT_EQ(out.size(), 88u);
  return out;
}

class KeyDerivationTest : public ::testing::Test {
 protected:
  // A failed derivation is recorded and answered with a default key, so value() is never called on
  // an error. ASSERT_TRUE is no option here because it needs a function returning void.
  Key32 derive(const Bytes& password, const RecoveryKey& recovery, const VaultHeader& h) {
    auto kek = derive_kek(password, recovery, h);
    EXPECT_TRUE(kek.ok());
    return kek.ok() ? kek.value() : Key32();
  }

  const Bytes password_ = testing::bytes_of("correct horse battery staple");
  const RecoveryKey recovery_ = key_filled(0);
  const VaultHeader header_ = cheap_header();
};

// libsodium's archive carries an Argon2 of its own under libargon2's names; the comparison means
// something only if the reference really runs in libargon2.
TEST(ReferenceTest, ArgonHashRawIsLibargon2s) {
  Dl_info info{};
  // dladdr returns 0 when no loaded object contains the address; otherwise dli_fname names the
  // object the function was resolved to.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&argon2id_hash_raw), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  EXPECT_NE(std::string(info.dli_fname).find("libargon2"), std::string::npos) << info.dli_fname;
}

TEST_F(KeyDerivationTest, KekMatchesTheIndependentComputation) {
  EXPECT_EQ(as_bytes(derive(password_, recovery_, header_)),
            reference_kek(password_, recovery_, header_));
  VaultHeader two_lanes = header_;
  // A second cost with two passes and two lanes: a derivation using fixed numbers instead of the
  // header's could not match the reference both times.
  two_lanes.kdf_params = {8192, 2, 2};
  EXPECT_EQ(as_bytes(derive(password_, recovery_, two_lanes)),
            reference_kek(password_, recovery_, two_lanes));
}

// Same inputs, same KEK; any change of a factor or a salt, another.
TEST_F(KeyDerivationTest, KekDependsOnEveryInput) {
  const Bytes kek = as_bytes(derive(password_, recovery_, header_));
  EXPECT_EQ(as_bytes(derive(password_, recovery_, header_)), kek);

  // One more space must count, which rules out trimming of the password.
  Bytes trailing_space = password_;
  trailing_space.push_back(' ');
  VaultHeader other_hkdf_salt = header_;
  // A single bit is flipped, here in the last byte of one salt and below in the first byte of the
  // other, so a salt cut short at that end would show up as an unchanged KEK.
  other_hkdf_salt.hkdf_salt[31] ^= 1;
  VaultHeader other_kdf_salt = header_;
  other_kdf_salt.kdf_salt[0] ^= 1;
  VaultHeader other_cost = header_;
  other_cost.kdf_params.iterations = 2;
  const std::vector<Bytes> others = {
      as_bytes(derive(trailing_space, recovery_, header_)),
      as_bytes(derive(password_, key_filled(1), header_)),
      as_bytes(derive(password_, recovery_, other_hkdf_salt)),
      as_bytes(derive(password_, recovery_, other_kdf_salt)),
      as_bytes(derive(password_, recovery_, other_cost)),
  };
  for (const Bytes& other : others) EXPECT_NE(other, kek);
  // Unicode normalization is not applied: U+00E9 and e + U+0301 are different passwords.
  EXPECT_NE(as_bytes(derive(testing::bytes_of("caf\xC3\xA9-password-1"), recovery_, header_)),
            as_bytes(derive(testing::bytes_of("cafe\xCC\x81-password-1"), recovery_, header_)));
}

TEST_F(KeyDerivationTest, PasswordLengthIsCountedInBytesAndCheckedFirst) {
  // One KiB below the accepted minimum. Deriving with this header as well shows the order of the
  // checks: a bad password must be reported ahead of the bad cost, and the cost only once the
  // password passes.
  VaultHeader bad_cost = header_;
  bad_cost.kdf_params.memory_kib = 8191;
  struct Case {
    Bytes password;
    bool accepted;
  };
  // The lengths sit on both sides of 12 and 1024. Six two-byte characters make 12 bytes and pass,
  // while five of them and one "a" are also six characters but only 11 bytes. Twelve zero bytes
  // pass too: a zero byte neither ends the password nor is refused.
  const Case cases[] = {
      {Bytes(), false},
      {Bytes(11, 'a'), false},
      {Bytes(12, 'a'), true},
      {Bytes(1024, 'a'), true},
      {Bytes(1025, 'a'), false},
      {testing::bytes_of("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"), true},  // 6 x "ä"
      {testing::bytes_of("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
                         "a"),
       false},  // 11 bytes
      {Bytes(12, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.size());
    auto kek = derive_kek(c.password, recovery_, header_);
    auto with_bad_cost = derive_kek(c.password, recovery_, bad_cost);
    ASSERT_FALSE(with_bad_cost.ok());
    if (c.accepted) {
      EXPECT_TRUE(kek.ok());
      EXPECT_EQ(with_bad_cost.error().kind(), ErrorKind::InvalidFormat);
      continue;
    }
    ASSERT_FALSE(kek.ok());
    for (const CoreError& error : {kek.error(), with_bad_cost.error()}) {
      EXPECT_EQ(error.kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(error.detail(), kPasswordDetail);
    }
  }
}

TEST_F(KeyDerivationTest, CostOutsideTheAcceptedRangeIsInvalidFormat) {
  // Most rows break one limit by the smallest step: 8191 and 1048577 KiB, 0 and 11 iterations, 0
  // and 9 lanes. The last would ask for almost 4 TiB and must be turned down as a format error,
  // not as a failed allocation.
  const KdfParams rejected[] = {{8191, 1, 1},  {1048577, 1, 1}, {0, 1, 1},    {8192, 0, 1},
                                {8192, 11, 1}, {8192, 1, 0},    {8192, 1, 9}, {0xFFFFFFFF, 10, 8}};
  for (const KdfParams& cost : rejected) {
    SCOPED_TRACE(::testing::PrintToString(
        std::vector<std::uint32_t>{cost.memory_kib, cost.iterations, cost.parallelism}));
    VaultHeader h = header_;
    h.kdf_params = cost;
    auto kek = derive_kek(password_, recovery_, h);
    ASSERT_FALSE(kek.ok());
    EXPECT_EQ(kek.error().kind(), ErrorKind::InvalidFormat);
  }
  VaultHeader edge = header_;
  edge.kdf_params = {8192, 1, 8};  // the most lanes, in the least memory
  EXPECT_TRUE(derive_kek(password_, recovery_, edge).ok());
}

TEST_F(KeyDerivationTest, WrapIsXChaChaOverTheHeaderPrefixAndUnwraps) {
  const Key32 kek = derive(password_, recovery_, header_);
  const Key32 dek = key_filled(0xA0);
  auto wrapped = wrap_dek(kek, dek, header_);
  ASSERT_TRUE(wrapped.ok());

  const Bytes prefix = reference_prefix(header_);
  std::array<std::uint8_t, 48> expected{};
  unsigned long long written = 0;
  // Encrypting the 32 key bytes gives 32 bytes of ciphertext and a 16-byte tag, hence the 48. The
  // header prefix is the associated data; the null pointer is the secret nonce, which this
  // construction does not use.
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_encrypt(expected.data(), &written, dek.data(), 32,
                                                       prefix.data(), prefix.size(), nullptr,
                                                       header_.wrap_nonce.data(), kek.data()),
            0);
  EXPECT_EQ(wrapped.value(), expected);

  VaultHeader h = header_;
  h.wrapped_dek = wrapped.value();
  auto unwrapped = unwrap_dek(kek, h);
  ASSERT_TRUE(unwrapped.ok());
  EXPECT_EQ(as_bytes(unwrapped.value()), as_bytes(dek));
  // The same header with another reserved value is another prefix.
  h.reserved = 7;
  // Checks the reference helper itself: the prefix has to carry the reserved field (bytes 10 and
  // 11, now 07 00), or the comparison above would say nothing about it.
  EXPECT_NE(reference_prefix(h), prefix);
}

class UnwrapTest : public KeyDerivationTest {
 protected:
  // Proves that the untouched header unwraps, so a later failure can only come from what the test
  // changed. If this assertion fails, the test body does not run.
  void SetUp() override {
    sealed_ = header_;
    sealed_.wrapped_dek = wrap_dek(kek_, dek_, header_).value();
    ASSERT_TRUE(unwrap_dek(kek_, sealed_).ok());
  }
  // The assertion leaves only this helper, so the caller goes on to its next case; `what` tells
  // which one failed.
  void expect_wrong_credentials(const Key32& kek, const VaultHeader& h, const std::string& what) {
    auto dek = unwrap_dek(kek, h);
    ASSERT_FALSE(dek.ok()) << what;
    EXPECT_EQ(dek.error().kind(), ErrorKind::WrongCredentials) << what;
  }

  // The base fixture's members are constructed before these, so password_, recovery_ and header_
  // are ready for derive(). sealed_ is completed later, in SetUp(), which needs both keys.
  const Key32 kek_ = derive(password_, recovery_, header_);
  const Key32 dek_ = key_filled(0xA0);
  VaultHeader sealed_;
};

TEST_F(UnwrapTest, WrongPasswordOrRecoveryKeyIsWrongCredentials) {
  // sealed_ differs from header_ only in wrapped_dek, which the derivation does not use, so the
  // wrong factor is the sole difference. Both factors must lead to the same error kind.
  expect_wrong_credentials(
      derive(testing::bytes_of("correct horse battery stapl3"), recovery_, sealed_), sealed_,
      "other password");
  expect_wrong_credentials(derive(password_, key_filled(1), sealed_), sealed_,
                           "other recovery key");
}

// With the right KEK, a change of any byte of any authenticated field fails the unwrap.
TEST_F(UnwrapTest, EveryChangedHeaderByteIsWrongCredentials) {
  // Each round starts from a fresh copy of sealed_, so exactly one byte differs. The KEK is not
  // derived again: the failure has to come from the unwrap and not from a changed salt or cost
  // yielding another key.
  auto each_byte = [&](const char* field, std::size_t size, auto&& flip) {
    for (std::size_t i = 0; i < size; ++i) {
      VaultHeader h = sealed_;
      flip(h, i);
      expect_wrong_credentials(kek_, h, std::string(field) + " byte " + std::to_string(i));
    }
  };
  // Flips the lowest bit of byte i: i = 0 toggles 0x0001, i = 1 toggles 0x0100.
  each_byte("reserved", 2, [](VaultHeader& h, std::size_t i) { h.reserved ^= 1u << (8 * i); });
  // Flipping a bit in the top byte adds 16777216 KiB, far beyond the accepted range, and still
  // WrongCredentials is expected: unwrapping must not answer with the derivation's range error.
  each_byte("memory_kib", 4,
            [](VaultHeader& h, std::size_t i) { h.kdf_params.memory_kib ^= 1u << (8 * i); });
  each_byte("iterations", 4,
            [](VaultHeader& h, std::size_t i) { h.kdf_params.iterations ^= 1u << (8 * i); });
  each_byte("parallelism", 4,
            [](VaultHeader& h, std::size_t i) { h.kdf_params.parallelism ^= 1u << (8 * i); });
  each_byte("vault_id", 16, [](VaultHeader& h, std::size_t i) { h.vault_id[i] ^= 0x80; });
  each_byte("kdf_salt", 16, [](VaultHeader& h, std::size_t i) { h.kdf_salt[i] ^= 0x01; });
  each_byte("hkdf_salt", 32, [](VaultHeader& h, std::size_t i) { h.hkdf_salt[i] ^= 0x01; });
  // The nonce lies behind the authenticated prefix but is an input of the decryption, so a change
  // fails the tag all the same. In wrapped_dek below, bytes 0 to 31 are ciphertext and 32 to 47
  // the tag.
  each_byte("wrap_nonce", 24, [](VaultHeader& h, std::size_t i) { h.wrap_nonce[i] ^= 0x01; });
  each_byte("wrapped_dek", 48, [](VaultHeader& h, std::size_t i) { h.wrapped_dek[i] ^= 0x01; });
}

#ifndef TB_UNDER_ASAN
// Runs in a forked child under an address-space cap that leaves room for ordinary work but not
// for 1 GiB of Argon2id memory: first a cheap derivation (must succeed), then one with `cost`.
// The exit code is 100 + the error kind of the second, 1 if it succeeded, 2-4 on a setup fault.
[[noreturn]] void derive_under_address_space_cap(KdfParams cost) {
  std::ifstream status("/proc/self/status");
  std::uint64_t vm_kib = 0;
  for (std::string line; std::getline(status, line);) {
    // "VmSize:" is seven characters long; stoull skips the blanks after it and stops at the unit.
    if (line.rfind("VmSize:", 0) == 0) vm_kib = std::stoull(line.substr(7));
  }
  if (vm_kib == 0) std::_Exit(2);
  // With 100000 KiB mapped, the cap is (100000 + 262144) * 1024 = 370835456 bytes. A fixed cap
  // could already lie below what the process has mapped.
  const rlim_t cap = (vm_kib + 256 * 1024) * 1024;  // what is mapped now, plus 256 MiB
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);

  const Bytes password = testing::bytes_of("correct horse battery staple");
  const RecoveryKey recovery = key_filled(0);
  VaultHeader h = cheap_header();
  // Shows that the cap leaves room for a normal derivation, so a failure of the next one is due to
  // its cost.
  if (!derive_kek(password, recovery, h).ok()) std::_Exit(4);
  h.kdf_params = cost;
  auto kek = derive_kek(password, recovery, h);
  // The offset of 100 keeps error kinds apart from the codes 1 to 4. _Exit ends the child at once,
  // without exit handlers or static destructors.
  std::_Exit(kek.ok() ? 1 : 100 + static_cast<int>(kek.error().kind()));
}
#endif

TEST(KeyDerivationMemoryTest, HeaderDemandingMoreMemoryThanAvailableIsCryptoFailure) {
#ifdef TB_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory, so no address-space cap "
                  "can be set that leaves the process working";
#else
  // In this style the child runs the test binary anew up to the death test instead of continuing
  // from a bare fork, which is unreliable once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 1048576 KiB is exactly 1 GiB, the largest memory cost the range check lets through and four
  // times the 256 MiB of headroom, so it is the allocation that fails.
  EXPECT_EXIT(derive_under_address_space_cap({1048576, 1, 1}),
              ::testing::ExitedWithCode(100 + static_cast<int>(ErrorKind::CryptoFailure)), "");
  // One KiB more is refused by the range check before any memory is asked for.
  EXPECT_EXIT(derive_under_address_space_cap({1048577, 1, 1}),
              ::testing::ExitedWithCode(100 + static_cast<int>(ErrorKind::InvalidFormat)), "");
#endif
}

}  // namespace
}  // namespace tindlebox
