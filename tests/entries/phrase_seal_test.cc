/*
 * Seals phrases under a vault's key and opens them again, checking the stored text form, the data
 * bound to the seal and the kind of error a bad seal gives. Most tests take a good entry from
 * sealed_entry, alter a copy and hand it to open or expect_error, which use the key and vault id
 * it was sealed with. Text that does not decode must give InvalidFormat, and well-formed data that
 * fails authentication Tampered. One test decrypts with libsodium itself, so a layout change made
 * to sealing and opening alike is still noticed.
 */
#include "entries/phrase_seal.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes/base64.h"
#include "entry_fixtures.h"
#include "support/seams.h"

namespace tindlebox {
namespace {

using testing::as_bytes;
using testing::kEnglish12;
using testing::make_open_vault;

// The binding test edits this id by index: position 31 holds 'f' and position 10 holds 'a', so
// writing 'e' and 'A' there is a real change. A new value must keep that true.
constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";

// `text` with the character at `i` replaced by another letter of the alphabet.
std::string other_at(std::string text, std::size_t i) {
  // 'A' becomes 'B' and everything else becomes 'A', so the text always changes yet stays within
  // the base64 alphabet. `i` must be below the text's size.
  text[i] = text[i] == 'A' ? 'B' : 'A';
  return text;
}

class PhraseSealTest : public ::testing::Test {
 protected:
  // An entry sealed the way an add seals it.
  Entry sealed_entry(std::string_view phrase, std::string_view id = kId,
                     std::string_view chain_id = "bitcoin") {
    auto sealed =
        seal_entry_phrase(vault_.dek.span(), vault_.header.vault_id, id, chain_id, phrase);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed seal is recorded
    // here and the value is read only under the check below.
    EXPECT_TRUE(sealed.ok());
    Entry e;
    e.id = std::string(id);
    e.name = "Haupt-Wallet";
    e.chain_id = std::string(chain_id);
    e.word_count = 12;
    e.language = "English";
    e.created_at = e.last_verified_at = 1700000000;
    if (sealed.ok()) {
      e.phrase_nonce = sealed.value().phrase_nonce;
      e.phrase_ciphertext = sealed.value().phrase_ciphertext;
    }
    return e;
  }

  Result<SecretText> open(const Entry& e) {
    return open_entry_phrase(vault_.dek.span(), vault_.header.vault_id, e);
  }

  void expect_error(const Entry& e, ErrorKind kind, const std::string& what) {
    auto opened = open(e);
    // A failure here leaves only this helper, not the calling test, so a loop over cases goes on
    // to its next row.
    ASSERT_FALSE(opened.ok()) << what;
    EXPECT_EQ(opened.error().kind(), kind) << what;
  }

  OpenVault vault_ = make_open_vault(testing::empty_vault_data());
};

TEST_F(PhraseSealTest, OpensToThePhraseByteForByte) {
  for (std::string_view phrase : {kEnglish12, std::string_view("a"), std::string_view(""),
                                  std::string_view("\xE3\x81\x82\xE3\x81\x84 \xCC\x88")}) {
    const Entry e = sealed_entry(phrase);
    auto opened = open(e);
    ASSERT_TRUE(opened.ok()) << phrase;
    EXPECT_EQ(opened.value().view(), phrase);
  }
}

TEST_F(PhraseSealTest, NonceAndCiphertextHaveTheirTextForm) {
  const Entry e = sealed_entry(kEnglish12);
  EXPECT_EQ(e.phrase_nonce.size(), 32u);
  EXPECT_EQ(e.phrase_ciphertext.find('='), std::string::npos);
  // Unpadded base64 takes 4n/3 characters rounded up, and the + 2 before the division does the
  // rounding: n = 17 gives 70 / 3 = 23, five groups of 4 and a last one of 3. Here n includes the
  // 16-byte tag.
  EXPECT_EQ(e.phrase_ciphertext.size(), ((kEnglish12.size() + 16) * 4 + 2) / 3);
  auto nonce = base64_decode(e.phrase_nonce);
  auto sealed = base64_decode(e.phrase_ciphertext);
  ASSERT_TRUE(nonce.ok() && sealed.ok());
  EXPECT_EQ(nonce.value().size(), 24u);
  EXPECT_EQ(sealed.value().size(), kEnglish12.size() + 16);
}

TEST_F(PhraseSealTest, TwoSealsOfOnePhraseDiffer) {
  const Entry a = sealed_entry(kEnglish12);
  const Entry b = sealed_entry(kEnglish12);
  EXPECT_NE(a.phrase_nonce, b.phrase_nonce);
  EXPECT_NE(a.phrase_ciphertext, b.phrase_ciphertext);
}

// Opens the seal with libsodium directly and an associated data built here from its layout:
// label, vault id, u32 LE length and bytes of the id, u32 LE length and bytes of the chain id.
TEST_F(PhraseSealTest, AssociatedDataHasTheDocumentedLayout) {
  const std::string_view id = "abc";
  const std::string_view chain = "ethereum-mainnet";
  const Entry e = sealed_entry(kEnglish12, id, chain);

  std::vector<std::uint8_t> ad;
  const std::string_view label = "tindlebox/entries/entry-phrase-seal/v1";
  ad.insert(ad.end(), label.begin(), label.end());
  ad.insert(ad.end(), vault_.header.vault_id.begin(), vault_.header.vault_id.end());
  ad.insert(ad.end(), {3, 0, 0, 0});
  ad.insert(ad.end(), id.begin(), id.end());
  ad.insert(ad.end(), {16, 0, 0, 0});
  ad.insert(ad.end(), chain.begin(), chain.end());
  // The 62 fixed bytes are the 38-byte label without a terminating zero, the 16-byte vault id and
  // two 4-byte lengths. With 3 and 16 characters added, the total is 81.
  ASSERT_EQ(ad.size(), 62 + id.size() + chain.size());

  const SecretBytes nonce = base64_decode(e.phrase_nonce).value();
  const SecretBytes sealed = base64_decode(e.phrase_ciphertext).value();
  std::vector<std::uint8_t> out(sealed.size() - 16);
  ASSERT_GE(sodium_init(), 0);
  // The result is 0 only if the tag matches, so a single wrong byte in `ad` already fails here.
  // The null pointers are the unwanted plaintext length and the unused secret nonce.
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, sealed.data(),
                                                       sealed.size(), ad.data(), ad.size(),
                                                       nonce.data(), vault_.dek.data()),
            0);
  EXPECT_EQ(std::string(out.begin(), out.end()), kEnglish12);
}

TEST_F(PhraseSealTest, IdAndChainProfileAreBoundOtherFieldsAreNot) {
  const Entry original = sealed_entry(kEnglish12, kId, "bitcoin");
  struct Change {
    std::string what;
    void (*apply)(Entry&);
    bool opens;
  };
  const std::vector<Change> changes = {
      {"id, one character", [](Entry& e) { e.id[31] = 'e'; }, false},
      {"id, upper case", [](Entry& e) { e.id[10] = 'A'; }, false},
      {"id, longer", [](Entry& e) { e.id += "0"; }, false},
      {"chain_id, one character", [](Entry& e) { e.chain_id[0] = 'B'; }, false},
      {"chain_id, trailing space", [](Entry& e) { e.chain_id += " "; }, false},
      // Moving a byte from the end of the id to the start of the chain id keeps the
      // concatenation; the length fields tell them apart.
      {"id/chain boundary",
       [](Entry& e) {
         // The byte must be copied before pop_back removes it. The id shrinks from 32 to 31
         // characters and the chain id grows from 7 to 8 as "fbitcoin"; joined, they read as
         // before, so only the changed lengths make the tag fail.
         e.chain_id.insert(0, 1, e.id.back());
         e.id.pop_back();
       },
       false},
      {"name", [](Entry& e) { e.name = "Anderer Name"; }, true},
      {"language", [](Entry& e) { e.language = "Japanese"; }, true},
      {"word_count", [](Entry& e) { e.word_count = 24; }, true},
      {"created_at", [](Entry& e) { e.created_at = 1; }, true},
      {"last_verified_at", [](Entry& e) { e.last_verified_at = 2; }, true},
  };
  for (const Change& change : changes) {
    Entry e = original;
    change.apply(e);
    auto opened = open(e);
    if (change.opens) {
      ASSERT_TRUE(opened.ok()) << change.what;
      EXPECT_EQ(opened.value().view(), kEnglish12) << change.what;
    } else {
      ASSERT_FALSE(opened.ok()) << change.what;
      EXPECT_EQ(opened.error().kind(), ErrorKind::Tampered) << change.what;
    }
  }
}

TEST_F(PhraseSealTest, AnotherVaultOrKeyDoesNotOpen) {
  const Entry e = sealed_entry(kEnglish12);
  // Same DEK, other vault id: the entry moved into another vault.
  OpenVault other = make_open_vault(testing::empty_vault_data());
  // With the key copied, the vault id is the only input left that can make opening fail.
  other.dek = vault_.dek;
  auto moved = open_entry_phrase(other.dek.span(), other.header.vault_id, e);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().kind(), ErrorKind::Tampered);
  // Same vault id, other DEK.
  Key32 key = vault_.dek;
  key[0] ^= 1;
  auto wrong_key = open_entry_phrase(key.span(), vault_.header.vault_id, e);
  ASSERT_FALSE(wrong_key.ok());
  EXPECT_EQ(wrong_key.error().kind(), ErrorKind::Tampered);
}

TEST_F(PhraseSealTest, TextFormsAndLengthsDecideTheError) {
  const Entry original = sealed_entry(kEnglish12);
  const std::string& n = original.phrase_nonce;
  const std::string& c = original.phrase_ciphertext;
  // The last character of a 32-character nonce carries no spare bits; of a 31-character text
  // (23 bytes) it carries four.
  const std::string nonce31 = n.substr(0, 30) + "A";
  // 33 bytes fill 44 characters exactly, with no padding or spare bits, so the text decodes and
  // only its size is wrong.
  const std::string nonce44 = base64_encode(std::vector<std::uint8_t>(33, 7));
  struct Case {
    std::string what;
    std::string nonce;
    std::string ciphertext;
    ErrorKind kind;
  };
  // A ciphertext too short to hold a tag counts as Tampered, not as a format error, as long as its
  // text decodes. '/' stands for six one bits, so it sets whatever spare bits the last character
  // has. The tag row changes the character before the last, which has no spare bits, so decoding
  // succeeds and the tag decides.
  const std::vector<Case> cases = {
      {"nonce of 31 characters", nonce31, c, ErrorKind::InvalidFormat},
      {"nonce of 44 characters (33 bytes)", nonce44, c, ErrorKind::InvalidFormat},
      {"nonce ending in =", n.substr(0, 31) + "=", c, ErrorKind::InvalidFormat},
      {"nonce of 16 bytes", base64_encode(std::vector<std::uint8_t>(16, 1)), c,
       ErrorKind::InvalidFormat},
      {"nonce empty", "", c, ErrorKind::InvalidFormat},
      {"nonce with a space", n.substr(0, 31) + " ", c, ErrorKind::InvalidFormat},
      {"ciphertext with = padding", n, c + "=", ErrorKind::InvalidFormat},
      {"ciphertext with non-zero spare bits", n, c.substr(0, c.size() - 1) + "/",
       ErrorKind::InvalidFormat},
      // The nonce size is checked before the tag, so a short nonce wins over a short ciphertext.
      {"short nonce and short ciphertext", base64_encode(std::vector<std::uint8_t>(16, 1)),
       base64_encode(std::vector<std::uint8_t>(15, 9)), ErrorKind::InvalidFormat},
      {"ciphertext of 15 bytes", n, base64_encode(std::vector<std::uint8_t>(15, 9)),
       ErrorKind::Tampered},
      {"ciphertext empty", n, "", ErrorKind::Tampered},
      {"ciphertext of 16 bytes (tag only)", n, base64_encode(std::vector<std::uint8_t>(16, 9)),
       ErrorKind::Tampered},
      {"ciphertext one character changed", n, other_at(c, 3), ErrorKind::Tampered},
      {"ciphertext last tag character changed", n, other_at(c, c.size() - 2), ErrorKind::Tampered},
      {"nonce one character changed", other_at(n, 3), c, ErrorKind::Tampered},
  };
  for (const Case& k : cases) {
    Entry e = original;
    e.phrase_nonce = k.nonce;
    e.phrase_ciphertext = k.ciphertext;
    expect_error(e, k.kind, k.what);
  }
}

TEST_F(PhraseSealTest, PlaintextThatIsNotUtf8IsInvalidFormat) {
  // Sealing accepts these bytes, so the refusal comes from opening, with a tag that matches. \xFF
  // occurs nowhere in UTF-8, \xC3 lacks its second byte, and \xED\xA0\x80 would encode the
  // surrogate U+D800.
  for (std::string_view bad : {std::string_view("\xFF"), std::string_view("abandon \xC3"),
                               std::string_view("\xED\xA0\x80")}) {
    expect_error(sealed_entry(bad), ErrorKind::InvalidFormat, std::string(bad));
  }
}

TEST_F(PhraseSealTest, FailingRandomSourceIsRandomUnavailable) {
  testing::FailingRandom failing(1);
  // Declared after `failing`, so it is destroyed before the source it was given. The fixture's
  // vault already exists, so the one call counted below is the seal's own, with no retry.
  testing::ScopedRandom scoped(failing);
  auto sealed =
      seal_entry_phrase(vault_.dek.span(), vault_.header.vault_id, kId, "bitcoin", kEnglish12);
  ASSERT_FALSE(sealed.ok());
  EXPECT_EQ(sealed.error().kind(), ErrorKind::RandomUnavailable);
  EXPECT_EQ(failing.calls(), 1);
}

}  // namespace
}  // namespace tindlebox
