// Known answers for the XChaCha20-Poly1305 wrapper (draft-irtf-cfrg-xchacha-03 and all of
// Wycheproof's file) and its failure behaviour: nothing unverified ever reaches the caller.
#include "crypto/aead.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "support/test_data.h"

namespace tindlebox {
namespace {

using testing::from_hex;
using Bytes = std::vector<std::uint8_t>;

Bytes hex_field(simdjson::dom::element e, const char* name) {
  return from_hex(std::string_view(e[name]));
}

std::uint64_t number(simdjson::dom::element e, const char* name) { return std::uint64_t(e[name]); }

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The nonce and key sizes are part of the wrapper's signature: a nonce of any other length
// cannot be handed to it at all, only converted by the caller after a size check.
static_assert(!std::is_invocable_v<decltype(&aead_open), std::span<std::uint8_t>,
                                   std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                   std::span<const std::uint8_t>,
                                   std::span<const std::uint8_t, kAeadKeyBytes>>);
static_assert(!std::is_invocable_v<decltype(&aead_seal), std::span<std::uint8_t>,
                                   std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                   std::span<const std::uint8_t>,
                                   std::span<const std::uint8_t, kAeadKeyBytes>>);

// The size check a caller makes before it can call the wrapper with a stored nonce.
std::optional<std::span<const std::uint8_t, kAeadNonceBytes>> as_nonce(const Bytes& bytes) {
  if (bytes.size() != kAeadNonceBytes) return std::nullopt;
  return std::span<const std::uint8_t, kAeadNonceBytes>(bytes.data(), kAeadNonceBytes);
}

std::span<const std::uint8_t, kAeadKeyBytes> as_key(const Bytes& bytes) {
  EXPECT_EQ(bytes.size(), kAeadKeyBytes);
  return std::span<const std::uint8_t, kAeadKeyBytes>(bytes.data(), kAeadKeyBytes);
}

TEST(AeadTest, DraftXChaChaVectorSealsAndOpensInPlace) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      testing::read_test_data("vectors/xchacha20_draft03_vectors.json"));
  simdjson::dom::element v = parser.parse(json)["aead_xchacha20_poly1305"];
  const Bytes key = hex_field(v, "key");
  const Bytes nonce = hex_field(v, "nonce");
  const Bytes aad = hex_field(v, "aad");
  const Bytes plaintext = hex_field(v, "plaintext");
  const Bytes sealed = concat(hex_field(v, "ciphertext"), hex_field(v, "tag"));

  Bytes out(plaintext.size() + kAeadTagBytes);
  ASSERT_TRUE(aead_seal(out, plaintext, aad, *as_nonce(nonce), as_key(key)).ok());
  EXPECT_EQ(out, sealed);
  Bytes opened(plaintext.size());
  ASSERT_TRUE(aead_open(opened, sealed, aad, *as_nonce(nonce), as_key(key)));
  EXPECT_EQ(opened, plaintext);

  // In place: the output starts where the input starts.
  Bytes buffer = plaintext;
  buffer.resize(plaintext.size() + kAeadTagBytes);
  const std::span<const std::uint8_t> input(buffer.data(), plaintext.size());
  ASSERT_TRUE(aead_seal(buffer, input, aad, *as_nonce(nonce), as_key(key)).ok());
  EXPECT_EQ(buffer, sealed);
  ASSERT_TRUE(aead_open(std::span(buffer).first(plaintext.size()), buffer, aad, *as_nonce(nonce),
                        as_key(key)));
  EXPECT_TRUE(std::equal(plaintext.begin(), plaintext.end(), buffer.begin()));
}

// Valid cases seal to exactly ct || tag and open to msg; invalid cases never open, and leave a
// zeroed output behind. Cases with a nonce of another size must be invalid ones; the size check
// stops them before the wrapper.
// The piece opener over `sealed`: verified first, then decrypted one 64-byte block at a time
// from the end backwards and once more in a single range, which must agree.
std::optional<Bytes> open_in_pieces(std::span<const std::uint8_t> sealed,
                                    std::span<const std::uint8_t> aad,
                                    std::span<const std::uint8_t, kAeadNonceBytes> nonce,
                                    std::span<const std::uint8_t, kAeadKeyBytes> key) {
  AeadPieceOpener opener(sealed, aad, nonce, key);
  if (!opener.verify()) return std::nullopt;
  const std::size_t size = opener.plaintext_size();
  Bytes blocks(size);
  for (std::size_t block = (size + 63) / 64; block-- > 0;) {
    const std::size_t start = block * 64;
    opener.decrypt(start,
                   std::span(blocks).subspan(start, std::min<std::size_t>(64, size - start)));
  }
  Bytes whole(size);
  opener.decrypt(0, whole);
  EXPECT_EQ(blocks, whole);
  return whole;
}

TEST(AeadTest, WycheproofXChaCha20Poly1305) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      testing::read_test_data("vectors/wycheproof_xchacha20_poly1305_test.json"));
  simdjson::dom::element root = parser.parse(json);
  bool saw_valid = false, saw_invalid = false, saw_bad_nonce = false;
  for (simdjson::dom::element group : root["testGroups"].get_array()) {
    for (simdjson::dom::element t : group["tests"].get_array()) {
      SCOPED_TRACE("tcId " + std::to_string(number(t, "tcId")));
      const std::string_view result = t["result"];
      ASSERT_TRUE(result == "valid" || result == "invalid") << result;
      const Bytes key = hex_field(t, "key");
      const Bytes iv = hex_field(t, "iv");
      const Bytes aad = hex_field(t, "aad");
      const Bytes msg = hex_field(t, "msg");
      const Bytes sealed = concat(hex_field(t, "ct"), hex_field(t, "tag"));

      const auto nonce = as_nonce(iv);
      if (!nonce) {
        EXPECT_EQ(result, "invalid") << "a case with a " << iv.size() << "-byte nonce is valid";
        saw_bad_nonce = true;
        continue;
      }
      if (result == "valid") {
        saw_valid = true;
        Bytes out(msg.size() + kAeadTagBytes);
        ASSERT_TRUE(aead_seal(out, msg, aad, *nonce, as_key(key)).ok());
        EXPECT_EQ(out, sealed);
        Bytes opened(msg.size());
        ASSERT_TRUE(aead_open(opened, sealed, aad, *nonce, as_key(key)));
        EXPECT_EQ(opened, msg);
        EXPECT_EQ(open_in_pieces(sealed, aad, *nonce, as_key(key)), msg);
      } else {
        saw_invalid = true;
        Bytes opened(sealed.size() >= kAeadTagBytes ? sealed.size() - kAeadTagBytes : 0, 0xAA);
        EXPECT_FALSE(aead_open(opened, sealed, aad, *nonce, as_key(key)));
        EXPECT_TRUE(all_zero(opened));
        EXPECT_EQ(open_in_pieces(sealed, aad, *nonce, as_key(key)), std::nullopt);
      }
    }
  }
  EXPECT_TRUE(saw_valid && saw_invalid && saw_bad_nonce);
}

class AeadFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(aead_seal(sealed_, plaintext_, aad_, nonce_, key_).ok()); }
  const Bytes plaintext_ = testing::bytes_of("a message of forty bytes, more or less..");
  const Bytes aad_ = testing::bytes_of("header");
  const std::array<std::uint8_t, 24> nonce_{9, 8, 7};
  const std::array<std::uint8_t, 32> key_{1, 2, 3};
  Bytes sealed_ = Bytes(plaintext_.size() + kAeadTagBytes);
};

TEST_F(AeadFailureTest, EveryTruncationFailsAndZeroesTheOutput) {
  for (std::size_t length = 0; length < sealed_.size(); ++length) {
    const std::span<const std::uint8_t> cut(sealed_.data(), length);
    Bytes out(length >= kAeadTagBytes ? length - kAeadTagBytes : 0, 0xAA);
    EXPECT_FALSE(aead_open(out, cut, aad_, nonce_, key_)) << length;
    EXPECT_TRUE(all_zero(out)) << length;
    // Shorter than a tag: whatever output buffer the caller passes is zeroed.
    if (length < kAeadTagBytes) {
      Bytes any(plaintext_.size(), 0xAA);
      EXPECT_FALSE(aead_open(any, cut, aad_, nonce_, key_)) << length;
      EXPECT_TRUE(all_zero(any)) << length;
    }
  }
}

TEST_F(AeadFailureTest, AnyFlippedBitOrWrongInputFailsAndZeroesTheOutput) {
  Bytes out(plaintext_.size(), 0xAA);
  ASSERT_TRUE(aead_open(out, sealed_, aad_, nonce_, key_));
  ASSERT_EQ(out, plaintext_);

  for (std::size_t i = 0; i < sealed_.size() * 8; ++i) {
    Bytes tampered = sealed_;
    tampered[i / 8] ^= static_cast<std::uint8_t>(1u << (i % 8));
    std::fill(out.begin(), out.end(), 0xAA);
    EXPECT_FALSE(aead_open(out, tampered, aad_, nonce_, key_)) << i;
    EXPECT_TRUE(all_zero(out)) << i;
  }
  auto other_key = key_;
  other_key[31] ^= 1;
  auto other_nonce = nonce_;
  other_nonce[23] ^= 1;
  Bytes other_aad = aad_;
  other_aad.push_back(0);
  std::fill(out.begin(), out.end(), 0xAA);
  EXPECT_FALSE(aead_open(out, sealed_, aad_, nonce_, other_key));
  EXPECT_FALSE(aead_open(out, sealed_, aad_, other_nonce, key_));
  EXPECT_FALSE(aead_open(out, sealed_, other_aad, nonce_, key_));
  EXPECT_FALSE(aead_open(out, sealed_, {}, nonce_, key_));
  EXPECT_TRUE(all_zero(out));
}

TEST_F(AeadFailureTest, OutputOfTheWrongSizeIsRefused) {
  Bytes longer(plaintext_.size() + 1, 0xAA);
  EXPECT_FALSE(aead_open(longer, sealed_, aad_, nonce_, key_));
  EXPECT_TRUE(all_zero(longer));
  Bytes shorter(plaintext_.size() - 1, 0xAA);
  EXPECT_FALSE(aead_open(shorter, sealed_, aad_, nonce_, key_));
  EXPECT_TRUE(all_zero(shorter));

  Bytes seal_short(plaintext_.size() + kAeadTagBytes - 1);
  Result<void> sealed = aead_seal(seal_short, plaintext_, aad_, nonce_, key_);
  ASSERT_FALSE(sealed.ok());
  EXPECT_EQ(sealed.error().kind(), ErrorKind::CryptoFailure);
  Bytes seal_long(plaintext_.size() + kAeadTagBytes + 1);
  EXPECT_FALSE(aead_seal(seal_long, plaintext_, aad_, nonce_, key_).ok());
}

// The piece opener against the whole-message seal, at lengths around the 64-byte block: the
// same plaintext, and no verification for any flipped bit, other key, nonce or associated
// data, or a message shorter than the tag. Decrypting before a verification is a bug.
TEST(AeadPieceOpenerTest, OpensWhatAeadSealSealedAndNothingElse) {
  const Bytes aad = testing::bytes_of("header bytes");
  const std::array<std::uint8_t, 24> nonce{24, 23, 22};
  const std::array<std::uint8_t, 32> key{32, 31, 30};
  for (const std::size_t length : {0, 1, 63, 64, 65, 200, 70001}) {
    SCOPED_TRACE(length);
    Bytes plaintext(length);
    for (std::size_t i = 0; i < length; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Bytes sealed(length + kAeadTagBytes);
    ASSERT_TRUE(aead_seal(sealed, plaintext, aad, nonce, key).ok());
    EXPECT_EQ(open_in_pieces(sealed, aad, nonce, key), plaintext);
    if (length > 200) continue;
    for (std::size_t bit = 0; bit < sealed.size() * 8; ++bit) {
      Bytes tampered = sealed;
      tampered[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      EXPECT_EQ(open_in_pieces(tampered, aad, nonce, key), std::nullopt) << bit;
    }
    auto other_key = key;
    other_key[31] ^= 1;
    auto other_nonce = nonce;
    other_nonce[23] ^= 1;
    EXPECT_EQ(open_in_pieces(sealed, aad, nonce, other_key), std::nullopt);
    EXPECT_EQ(open_in_pieces(sealed, aad, other_nonce, key), std::nullopt);
    EXPECT_EQ(open_in_pieces(sealed, {}, nonce, key), std::nullopt);
  }
  const Bytes short_of_a_tag(kAeadTagBytes - 1);
  AeadPieceOpener cut(short_of_a_tag, aad, nonce, key);
  EXPECT_FALSE(cut.verify());

  Bytes sealed(64 + kAeadTagBytes);
  ASSERT_TRUE(aead_seal(sealed, Bytes(64), aad, nonce, key).ok());
  Bytes out(64);
  EXPECT_DEATH(
      {
        AeadPieceOpener unverified(sealed, aad, nonce, key);
        unverified.decrypt(0, out);
      },
      "");
}

}  // namespace
}  // namespace tindlebox
