// Shared pieces of the fuzz targets and their seed generator: a fixed data key, vault id and
// header (cheap cost parameters), a file sealed from any plaintext under them, a deterministic
// random source, and the check that ends a run when a property does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/core_error.h"
#include "vault/records.h"

// Aborts with the failed condition, so libFuzzer keeps the input that broke the property.
#define TB_FUZZ_CHECK(condition)                                                                   \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

namespace tindlebox::fuzz {

// Not a secret: every target and seed uses the same key, so sealed seeds open in the targets.
inline constexpr std::array<std::uint8_t, 32> kDek = {
    0x46, 0x55, 0x5a, 0x5a, 0x2d, 0x44, 0x45, 0x4b, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
    0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

inline constexpr std::array<std::uint8_t, 24> kPayloadNonce = {
    0x4e, 0x4f, 0x4e, 0x43, 0x45, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

// Fixed salts, vault id, wrap nonce and wrapped_dek (not a real wrap: the targets never derive
// a KEK), cost 8192 KiB / 1 pass / 1 lane, reserved 0.
VaultHeader fixed_header();

// 8-byte little-endian length of `json`, then `json`: a padded payload without padding.
std::vector<std::uint8_t> payload_of(std::span<const std::uint8_t> json);

// A file whose ciphertext is `plaintext` sealed under kDek and kPayloadNonce with the header
// bytes of `header` as associated data; any plaintext length, bucket size or not.
std::vector<std::uint8_t> sealed_file(const VaultHeader& header,
                                      std::span<const std::uint8_t> plaintext);

// Replaces the library's random source for the rest of the process with a ChaCha20 stream from
// a fixed seed: runs are repeatable and a seal does not wait for the kernel.
void use_deterministic_random();

// The Unicode White_Space characters in UTF-8, listed here apart from the library's own table.
// Matching their bytes anywhere finds the same characters a decoder would: none of their first
// bytes can continue another sequence.
inline constexpr std::string_view kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
    "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
    "\xe3\x80\x80"};

// Length of the White_Space character at the start (or, with `at_end`, the end) of `text`.
inline std::size_t white_space_at(std::string_view text, bool at_end) {
  if (!at_end && !text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first > 0x20 && first != 0xc2 && (first < 0xe1 || first > 0xe3)) return 0;
  }
  for (std::string_view ws : kWhiteSpace) {
    if (at_end ? text.ends_with(ws) : text.starts_with(ws)) return ws.size();
  }
  return 0;
}

// Number of White_Space-separated words of `text`; with `joined`, also the words joined by
// single spaces.
std::size_t split_words(std::string_view text, std::string* joined = nullptr);

// True for the kinds a parser may report for a bad input; anything else is a finding.
inline bool is_kind(const CoreError& error, std::initializer_list<ErrorKind> kinds) {
  for (ErrorKind kind : kinds) {
    if (error.kind() == kind) return true;
  }
  return false;
}

// The JSON writer's text of `vault` has the length vault_json_size counts and reads back to an
// equal value.
void check_json_round_trip(const VaultData& vault);

// Checks on a VaultData that opened: the payload rules hold, and the JSON round trip.
void check_opened_vault(const VaultData& vault);

}  // namespace tindlebox::fuzz
