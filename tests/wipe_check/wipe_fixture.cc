// The shared secrets of the wipe checks. Everything here runs before any scan, so its own
// plain copies (the phrase fixtures' std::strings, the NFC buffer of utf8proc) do not count.
#include "wipe_check/wipe_fixture.h"

#include <sodium.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crypto/kdf.h"
#include "native/documents.h"
#include "native/methods.h"
#include "recovery/recovery_key.h"
#include "support/mnemonic_fixtures.h"
#include "support/seams.h"
#include "support/test_data.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "vault/file_format.h"
#include "vault/key_derivation.h"
#include "vault/lifecycle.h"
#include "wipe_check/repeatable_random.h"

namespace tindlebox::wipe_check {
namespace {

constexpr std::string_view kPassword = "Wipe-Check Masterpasswort 7QX!";
constexpr std::string_view kWrongPassword = "Wipe-Check falsches Passwort 9ZK";

// Phrases with many long words, so that a copy of any part of one has a word to be found by.
constexpr std::string_view kPhraseEntropy =
    "7c1e9a4b3f58d206e7a9c41b5d3f0e8a2b6c9d1e4f7a0b3c5d8e2f1a4b7c0d39";

[[noreturn]] void setup_failed(const char* what) {
  std::fprintf(stderr, "wipe check setup: %s\n", what);
  std::abort();
}

SecretText lower_case(std::string_view text) {
  SecretText out;
  for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return out;
}

SecretText upper_case(std::string_view text) {
  SecretText out;
  for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return out;
}

SecretText without_dashes(std::string_view text) {
  SecretText out;
  for (char c : text) {
    if (c != '-') out.push_back(c);
  }
  return out;
}

SecretText new_recovery_key() {
  Result<SecretText> key = methods::generate_recovery_key();
  if (!key.ok()) setup_failed("no recovery key");
  return std::move(key).value();
}

SecretText spaced_form(const SecretText& key) {
  SecretText out;
  out.append(" \t");
  const SecretText lower = lower_case(key.view());
  for (char c : lower.view()) out.push_back(c == '-' ? ' ' : c);
  out.append("\n ");
  return out;
}

// Composed (NFC) characters, as a keyboard produces them; the library must decompose them.
SecretText composed(std::string_view nfkd) {
  const std::string terminated(nfkd);
  utf8proc_uint8_t* nfc =
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(terminated.c_str()));
  if (nfc == nullptr) setup_failed("NFC");
  SecretText out(reinterpret_cast<const char*>(nfc));
  std::free(nfc);
  return out;
}

// The words of `phrase` apart by doubled spaces and now and then a tab, padded at both ends.
SecretText unevenly_spaced(std::string_view phrase) {
  SecretText typed;
  typed.append("  ");
  std::size_t word = 0;
  for_each_word(phrase, [&](std::string_view piece) {
    if (word != 0) typed.append(word % 5 == 0 ? "\t " : "  ");
    typed.append(piece);
    ++word;
  });
  typed.append(" \n");
  return typed;
}

Secrets make_secrets() {
  Secrets s;
  s.password = secret_bytes_of(testing::bytes_of(kPassword));
  s.wrong_password = secret_bytes_of(testing::bytes_of(kWrongPassword));
  s.recovery_key = new_recovery_key();
  s.recovery_key_lower = lower_case(s.recovery_key.view());
  s.recovery_key_spaced = spaced_form(s.recovery_key);
  s.other_recovery_key = new_recovery_key();

  const std::vector<std::uint8_t> entropy = testing::from_hex(kPhraseEntropy);
  s.english_phrase = SecretText(testing::mnemonic_from_entropy(entropy, "English"));
  s.french_normalised = SecretText(testing::mnemonic_from_entropy(entropy, "French"));
  s.french_phrase = unevenly_spaced(composed(s.french_normalised.view()).view());
  s.japanese_normalised = SecretText(testing::mnemonic_from_entropy(entropy, "Japanese"));
  s.japanese_phrase =
      composed(SecretText(testing::mnemonic_from_entropy(entropy, "Japanese", "\u3000")).view());

  Result<CreatedVault> created = create_vault(s.password, s.recovery_key.view(), kCheapKdfParams);
  if (!created.ok()) setup_failed("no cheap vault");
  s.file = std::move(created.value().file);
  s.dek = created.value().open_vault.dek;

  watch("master password", kPassword);
  watch("master password, first 12 bytes", kPassword.substr(0, 12));
  watch("wrong master password", kWrongPassword);
  watch_recovery_key("recovery key", s.recovery_key);
  watch("recovery key as typed with spaces", s.recovery_key_spaced.view());
  watch("recovery key with spaces, upper case",
        upper_case(trim_white_space(s.recovery_key_spaced.view())).view());
  watch_recovery_key("other recovery key", s.other_recovery_key);
  watch_phrase("English phrase", s.english_phrase.view());
  watch_phrase("French phrase as typed", s.french_phrase.view());
  watch_phrase("French phrase normalised", s.french_normalised.view());
  watch_phrase("Japanese phrase as typed", s.japanese_phrase.view());
  watch_phrase("Japanese phrase normalised", s.japanese_normalised.view());

  watch("DEK", s.dek.span());
  watch("DEK, first half", s.dek.span().first(16));
  watch("DEK, second half", s.dek.span().last(16));
  const Result<SealedFile> sealed = parse_vault_file(s.file);
  const Result<Key32> key_bytes = parse_recovery_key(s.recovery_key.view());
  if (!sealed.ok() || !key_bytes.ok()) setup_failed("cheap vault does not parse");
  watch_key_derivation("cheap vault", s.password, key_bytes.value(), sealed.value().header);
  return s;
}

}  // namespace

void watch_key_derivation(std::string_view label, std::span<const std::uint8_t> password,
                          const Key32& recovery_key, const VaultHeader& header) {
  const std::string name(label);
  const KdfParams& p = header.kdf_params;
  const Argon2idCost cost{p.memory_kib, p.iterations, p.parallelism};
  const Result<Key32> kek = derive_kek(password, recovery_key, header);
  Key32 stretched;
  const Result<void> argon = argon2id(stretched.span(), password, header.kdf_salt, cost);
  if (!kek.ok() || !argon.ok()) setup_failed("no KEK");
  // The key material block as the derivation builds it: each factor behind its length.
  SecretArray<72> block;
  block[0] = 32;
  std::copy_n(stretched.data(), 32, block.data() + 4);
  block[36] = 32;
  std::copy_n(recovery_key.data(), 32, block.data() + 40);
  Key32 prk;
  hkdf_sha256_extract(prk.span(), header.hkdf_salt, block.span());
  watch_argon2id_seed(name + ": Argon2id H0", password, header.kdf_salt, cost);
  watch(name + ": Argon2id output", stretched.span());
  watch(name + ": HKDF pseudorandom key", prk.span());
  watch(name + ": KEK", kek.value().span());
  watch(name + ": KEK, first half", kek.value().span().first(16));
  watch(name + ": KEK, second half", kek.value().span().last(16));
}

void watch_argon2id_seed(std::string_view label, std::span<const std::uint8_t> password,
                         std::span<const std::uint8_t> salt, const Argon2idCost& cost) {
  crypto_generichash_blake2b_state state;
  crypto_generichash_blake2b_init(&state, nullptr, 0, 64);
  auto add_u32 = [&](std::uint32_t v) {
    const std::uint8_t le[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                static_cast<std::uint8_t>(v >> 16),
                                static_cast<std::uint8_t>(v >> 24)};
    crypto_generichash_blake2b_update(&state, le, 4);
  };
  for (std::uint32_t v : {cost.lanes, 32u, cost.memory_kib, cost.iterations, 0x13u, 2u}) add_u32(v);
  add_u32(static_cast<std::uint32_t>(password.size()));
  crypto_generichash_blake2b_update(&state, password.data(), password.size());
  add_u32(static_cast<std::uint32_t>(salt.size()));
  crypto_generichash_blake2b_update(&state, salt.data(), salt.size());
  add_u32(0);  // no secret value
  add_u32(0);  // no associated data
  SecretArray<64> h0;
  crypto_generichash_blake2b_final(&state, h0.data(), 64);
  sodium_memzero(&state, sizeof state);
  const std::string name(label);
  watch(name, h0.span());
  watch(name + ", first half", h0.span().first(32));
  watch(name + ", second half", h0.span().last(32));
}

const Secrets& secrets() {
  static const Secrets* const made = new Secrets(make_secrets());
  return *made;
}

void watch_recovery_key(std::string_view label, const SecretText& key) {
  const std::string name(label);
  Result<Key32> bytes = parse_recovery_key(key.view());
  if (!bytes.ok()) setup_failed("recovery key does not parse");
  watch(name + " bytes", bytes.value().span());
  watch(name + " bytes, first half", bytes.value().span().first(16));
  watch(name + " bytes, second half", bytes.value().span().last(16));
  watch(name + " text", key.view());
  watch(name + " text, lower case", lower_case(key.view()).view());
  const SecretText compact = without_dashes(key.view().substr(5));
  watch(name + " base32 and check group", compact.view());
  watch(name + " check group", compact.view().substr(52));
  for (std::size_t i = 0; i < 52; i += 13) {
    watch(name + " base32, piece " + std::to_string(i / 13), compact.view().substr(i, 13));
  }
}

void watch_phrase(std::string_view label, std::string_view phrase) {
  const std::string name(label);
  watch(name, phrase);
  for_each_word(phrase, [&](std::string_view word) {
    if (word.size() < 6) return;
    const std::string word_label = name + ", word \"" + std::string(word) + "\"";
    watch(word_label, word);
    // The form the normaliser's code point buffer holds it in.
    SecretBytes utf32;
    for (std::size_t pos = 0; pos < word.size();) {
      const char32_t cp = decode_utf8(word, pos);
      for (int i = 0; i < 4; ++i) utf32.push_back(static_cast<std::uint8_t>(cp >> (8 * i)));
    }
    watch(word_label + " in UTF-32", utf32);
  });
}

std::span<const std::uint8_t> bytes_of(const SecretText& text) { return text.bytes(); }

::testing::AssertionResult nothing_left_in(const ScanReport& report) {
  if (report.findings.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << report.findings.size() << " freed block(s) held a secret:";
  for (const std::string& finding : report.findings) failure << "\n  " << finding;
  return failure;
}

void watch_generated_recovery_key(std::uint8_t seed) {
  RepeatableRandom learn(seed);
  testing::ScopedRandom scope(learn);
  const Result<SecretText> key = methods::generate_recovery_key();
  ASSERT_TRUE(key.ok());
  watch_recovery_key("generated recovery key", key.value());
}

void install_cheap_vault(VaultSlot& slot) {
  const Result<std::string> summary =
      result_text(methods::open_with_dek(slot, secrets().dek.span(), secrets().file));
  ASSERT_TRUE(summary.ok()) << error_message(summary.error());
}

}  // namespace tindlebox::wipe_check
