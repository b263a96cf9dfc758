// The secrets the wipe checks work with, made once per process while the scanner is idle and
// registered with it: master passwords, recovery keys in the forms a user may type them, phrases
// as typed and as normalised, and a cheap vault with its data key, key-encryption key and
// Argon2id output. Test-side copies of them are wiping containers, so that the test's own
// buffers never show up in a scan.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "crypto/argon2id.h"
#include "native/slot.h"
#include "platform/secret.h"
#include "support/vault_fixtures.h"
#include "vault/records.h"
#include "wipe_check/freed_memory_scanner.h"

namespace tindlebox::wipe_check {

using testing::kCheapKdfParams;

struct Secrets {
  SecretBytes password;
  SecretBytes wrong_password;
  SecretText recovery_key;         // as generated: "TBRK-" and dashed groups
  SecretText recovery_key_lower;   // the same in lower case
  SecretText recovery_key_spaced;  // lower case, "tbrk" and the groups apart by spaces, padded
  SecretText other_recovery_key;   // well formed, not this vault's
  SecretText english_phrase;       // 24 words, single spaces
  SecretText french_phrase;        // 24 words as typed: composed accents, uneven white space
  SecretText french_normalised;    // its canonical form: NFKD, single spaces
  SecretText japanese_phrase;      // 24 words as typed: composed kana, ideographic spaces
  SecretText japanese_normalised;
  std::vector<std::uint8_t> file;  // a cheap vault under password and recovery_key, no entries
  Key32 dek;
};

// Made and registered on first use.
const Secrets& secrets();

// Registers a phrase and each of its words of six or more bytes, in UTF-8 and in UTF-32.
void watch_phrase(std::string_view label, std::string_view phrase);

// Registers the 32 bytes of a recovery key and every form of its text the parser passes
// through, and pieces of them.
void watch_recovery_key(std::string_view label, const SecretText& key);

// Registers what the key derivation makes from `password`, `recovery_key` and `header`: H0
// (the seed all of Argon2id's memory grows from), the Argon2id output, HKDF's pseudorandom key
// and the KEK, under `label` and each one's name.
void watch_key_derivation(std::string_view label, std::span<const std::uint8_t> password,
                          const Key32& recovery_key, const VaultHeader& header);

// Registers H0 of Argon2id (version 0x13, a 32-byte tag, no secret value, no associated
// data), whole and in halves.
void watch_argon2id_seed(std::string_view label, std::span<const std::uint8_t> password,
                         std::span<const std::uint8_t> salt, const Argon2idCost& cost);

// The kind of a failed result; nullopt for a success.
template <class T>
std::optional<ErrorKind> failure_of(const Result<T>& result) {
  if (result.ok()) return std::nullopt;
  return result.error().kind();
}

std::span<const std::uint8_t> bytes_of(const SecretText& text);

// Success when no freed block held a secret; otherwise every finding.
::testing::AssertionResult nothing_left_in(const ScanReport& report);

// Registers the recovery key that methods::generate_recovery_key makes from
// RepeatableRandom(seed), so that a scan of that call under the same source can look for it.
void watch_generated_recovery_key(std::uint8_t seed);

// Installs the cheap vault of secrets() in `slot` through methods::open_with_dek.
void install_cheap_vault(VaultSlot& slot);

}  // namespace tindlebox::wipe_check
