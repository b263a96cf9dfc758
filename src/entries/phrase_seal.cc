// Sealing and opening of an entry's phrase with XChaCha20-Poly1305 under the vault's DEK.
#include "entries/phrase_seal.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "bytes/base64.h"
#include "bytes/byte_writer.h"
#include "crypto/aead.h"
#include "platform/declassify.h"
#include "platform/random.h"
#include "platform/wipe.h"
#include "text/utf8.h"

namespace tindlebox {
namespace {

// Changing this text makes every stored phrase unopenable.
constexpr std::string_view kEntryPhraseLabel = "tindlebox/entries/entry-phrase-seal/v1";
static_assert(kEntryPhraseLabel.size() == 38);

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// label (38) | vault_id (16) | n (u32 LE) | id (n) | m (u32 LE) | chain_id (m). The length
// fields keep "ab"+"c" and "a"+"bc" apart.
bool write_entry_phrase_ad(ByteWriter& out, std::span<const std::uint8_t, 16> vault_id,
                           std::string_view id, std::string_view chain_id) {
  if (!out.write_bytes(bytes_of(kEntryPhraseLabel))) return false;
  if (!out.write_bytes(vault_id)) return false;
  if (!out.write_u32(static_cast<std::uint32_t>(id.size()))) return false;
  if (!out.write_bytes(bytes_of(id))) return false;
  if (!out.write_u32(static_cast<std::uint32_t>(chain_id.size()))) return false;
  if (!out.write_bytes(bytes_of(chain_id))) return false;
  return out.remaining() == 0;
}

// The associated data in one buffer of exactly 62 + n + m bytes.
std::vector<std::uint8_t> entry_phrase_ad(std::span<const std::uint8_t, 16> vault_id,
                                          std::string_view id, std::string_view chain_id) {
  // Ids and chain profiles come out of a payload of at most 64 MiB.
  if (id.size() > std::numeric_limits<std::uint32_t>::max() ||
      chain_id.size() > std::numeric_limits<std::uint32_t>::max()) {
    std::abort();
  }
  std::vector<std::uint8_t> ad(kEntryPhraseLabel.size() + vault_id.size() + 4 + id.size() + 4 +
                               chain_id.size());
  ByteWriter out(ad);
  if (!write_entry_phrase_ad(out, vault_id, id, chain_id)) std::abort();  // sized above
  return ad;
}

}  // namespace

Result<SealedPhrase> seal_entry_phrase(std::span<const std::uint8_t, 32> dek,
                                       std::span<const std::uint8_t, 16> vault_id,
                                       std::string_view id, std::string_view chain_id,
                                       std::string_view phrase) {
  std::array<std::uint8_t, kAeadNonceBytes> nonce{};
  TB_TRY(fill_random(nonce));
  const Key32 key(dek);
  const std::vector<std::uint8_t> ad = entry_phrase_ad(vault_id, id, chain_id);
  const std::span<const std::uint8_t> plaintext(
      reinterpret_cast<const std::uint8_t*>(phrase.data()), phrase.size());
  // Ciphertext and tag only: released without wiping.
  std::vector<std::uint8_t> sealed(plaintext.size() + kAeadTagBytes);
  TB_TRY(aead_seal(sealed, plaintext, ad, nonce, key.span()));
  return SealedPhrase{base64_encode(nonce), base64_encode(sealed)};
}

Result<SecretText> open_entry_phrase(std::span<const std::uint8_t, 32> dek,
                                     std::span<const std::uint8_t, 16> vault_id,
                                     const Entry& entry) {
  TB_ASSIGN_OR_RETURN(const SecretBytes nonce, base64_decode(entry.phrase_nonce));
  TB_ASSIGN_OR_RETURN(SecretBytes sealed, base64_decode(entry.phrase_ciphertext));
  if (nonce.size() != kAeadNonceBytes) return CoreError::InvalidFormat();
  if (sealed.size() < kAeadTagBytes) return CoreError::Tampered();
  const Key32 key(dek);
  const std::vector<std::uint8_t> ad = entry_phrase_ad(vault_id, entry.id, entry.chain_id);

  // Decrypted in place; on a tag failure aead_open zeroes the output, and `sealed` is wiped
  // when it is released on every path.
  const std::span<std::uint8_t> plaintext(sealed.data(), sealed.size() - kAeadTagBytes);
  if (!aead_open(plaintext, sealed, ad,
                 std::span<const std::uint8_t, kAeadNonceBytes>(nonce.data(), kAeadNonceBytes),
                 key.span())) {
    return CoreError::Tampered();
  }
  const std::string_view text(reinterpret_cast<const char*>(plaintext.data()), plaintext.size());
  // Whether the opened phrase is UTF-8 is the verdict on the file, public; whether it is plain
  // ASCII (then it is UTF-8) says no more than the entry's stored language does.
  if (declassified(is_ascii_in_constant_time(text)) == 0 &&
      declassified(is_valid_utf8_in_constant_time(text)) == 0) {
    secure_wipe(plaintext.data(), plaintext.size());
    return CoreError::InvalidFormat();
  }
  SecretText phrase;
  phrase.reserve(text.size());
  phrase.append(text);
  return phrase;
}

}  // namespace tindlebox
