// Generation, check group and parsing of recovery key texts. Every buffer that holds key bytes,
// their base32 text or the check group is a wiping container or is wiped before it goes.
#include "recovery/recovery_key.h"

#include <array>
#include <cstddef>
#include <optional>

#include "crypto/compare.h"
#include "crypto/sha256.h"
#include "platform/random.h"
#include "platform/wipe.h"
#include "recovery/base32.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tindlebox {
namespace {

// Hashed ahead of the key bytes, so the check digest serves this one purpose only.
constexpr std::string_view kCheckLabel = "tindlebox/recovery/recovery-key-check/v1";
static_assert(kCheckLabel.size() == 40);

constexpr std::string_view kPrefix = "TBRK-";
constexpr std::size_t kKeyChars = base32_encoded_size(32);    // 52
constexpr std::size_t kCheckChars = base32_encoded_size(4);   // 7
constexpr std::size_t kGroupChars = 4;
constexpr std::size_t kTextChars = kPrefix.size() + kKeyChars / kGroupChars * (kGroupChars + 1) +
                                   kCheckChars;  // 77
static_assert(kKeyChars == 52 && kCheckChars == 7 && kTextChars == 77);

// A check group on the stack, wiped when it goes.
struct CheckGroup {
  std::array<char, kCheckChars> chars{};
  ~CheckGroup() { secure_wipe(chars.data(), chars.size()); }
};

std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void compute_check(std::span<const std::uint8_t, 32> key, CheckGroup& check) {
  SecretArray<kSha256Bytes> digest;
  sha256(digest.span(), {text_bytes(kCheckLabel), key});
  base32_encode(check.chars, std::span<const std::uint8_t>(digest.data(), 4));
}

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

Result<SecretText> generate_recovery_key() {
  RecoveryKey key;
  TB_TRY(fill_random(key.span()));  // fill_random wipes the buffer when it fails
  const SecretText base32 = base32_encode(key.span());
  CheckGroup check;
  compute_check(key.span(), check);

  SecretText text;
  text.reserve(kTextChars);
  text.append(kPrefix);
  for (std::size_t i = 0; i < kKeyChars; i += kGroupChars) {
    text.append(base32.view().substr(i, kGroupChars));
    text.push_back('-');
  }
  text.append(std::string_view(check.chars.data(), check.chars.size()));
  return text;
}

SecretText recovery_check(std::span<const std::uint8_t, 32> key) {
  CheckGroup check;
  compute_check(key, check);
  return SecretText(std::string_view(check.chars.data(), check.chars.size()));
}

Result<RecoveryKey> parse_recovery_key(std::string_view text) {
  // Upper-case copy of the trimmed text: only a-z change, so no look-alike is ever mapped onto
  // the alphabet.
  const std::string_view trimmed = trim_white_space(text);
  SecretText upper;
  upper.reserve(trimmed.size());
  for (char c : trimmed) upper.push_back(is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c);

  std::string_view rest = upper.view();
  if (rest.starts_with(kPrefix)) {
    rest.remove_prefix(kPrefix.size());
  } else if (rest.starts_with(kPrefix.substr(0, 4))) {
    rest.remove_prefix(4);
  } else {
    return CoreError::InvalidRecoveryKey();
  }

  // Dashes and white space may stand anywhere, in any number.
  SecretText compact;
  compact.reserve(rest.size());
  for (std::size_t pos = 0; pos < rest.size();) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(rest, pos);
    if (cp == U'-' || is_white_space(cp)) continue;
    compact.append(rest.substr(start, pos - start));
  }
  if (compact.size() != kKeyChars + kCheckChars) return CoreError::InvalidRecoveryKey();

  const std::optional<SecretBytes> decoded = base32_decode(compact.view().substr(0, kKeyChars));
  if (!decoded) return CoreError::InvalidRecoveryKey();
  RecoveryKey key(std::span<const std::uint8_t, 32>(decoded->data(), 32));

  CheckGroup check;
  compute_check(key.span(), check);
  const std::string_view typed_check = compact.view().substr(kKeyChars);
  if (!equal_in_constant_time(text_bytes({check.chars.data(), check.chars.size()}),
                              text_bytes(typed_check))) {
    return CoreError::InvalidRecoveryKey();  // `key` is wiped on the way out
  }
  return key;
}

}  // namespace tindlebox
