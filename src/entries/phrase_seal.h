// Each entry's phrase sealed on its own under the vault's DEK, bound by the associated data to
// the vault id, the entry id and the chain profile; nonce and ciphertext stored as unpadded
// base64 texts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"
#include "vault/records.h"

namespace tindlebox {

struct SealedPhrase {
  std::string phrase_nonce;       // 32 base64 characters
  std::string phrase_ciphertext;  // base64 of ciphertext and tag
};

// RandomUnavailable or CryptoFailure.
Result<SealedPhrase> seal_entry_phrase(std::span<const std::uint8_t, 32> dek,
                                       std::span<const std::uint8_t, 16> vault_id,
                                       std::string_view id, std::string_view chain_id,
                                       std::string_view phrase);

// InvalidFormat (undecodable texts, nonce not 24 bytes, plaintext not UTF-8) or Tampered.
Result<SecretText> open_entry_phrase(std::span<const std::uint8_t, 32> dek,
                                     std::span<const std::uint8_t, 16> vault_id,
                                     const Entry& entry);

}  // namespace tindlebox
