// BIP39 mnemonic validation: bounds, UTF-8, NFKD, white-space collapsing, word count, then the
// ten word lists in a fixed order with the BIP39 checksum.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/secret.h"

namespace tindlebox {

struct ParsedMnemonic {
  SecretText phrase;     // NFKD, words joined by single spaces
  std::string language;  // "English", "SimplifiedChinese", …
  std::uint8_t word_count = 0;
};

// The canonical phrase with its language and word count, or InvalidMnemonic with the detail of
// the first failing check.
Result<ParsedMnemonic> parse_mnemonic(std::span<const std::uint8_t> bytes);

// The validation document of nativeValidateMnemonic: {"valid":…,"word_count":…,"language":…,
// "message":…}. An invalid phrase is reported inside the document; only a writer failure is an
// error (Internal).
Result<std::string> validate_mnemonic_json(std::span<const std::uint8_t> bytes);

}  // namespace tindlebox
