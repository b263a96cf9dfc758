// Generation, check group and parsing of recovery key texts. Every buffer that holds key bytes,
// their base32 text or the check group is a wiping container or is wiped before it goes.
#include "recovery/recovery_key.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "base/masks.h"
#include "crypto/compare.h"
#include "crypto/sha256.h"
#include "platform/declassify.h"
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
constexpr std::size_t kKeyChars = base32_encoded_size(32);   // 52
constexpr std::size_t kCheckChars = base32_encoded_size(4);  // 7
constexpr std::size_t kGroupChars = 4;
constexpr std::size_t kTextChars =
    kPrefix.size() + kKeyChars / kGroupChars * (kGroupChars + 1) + kCheckChars;  // 77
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

// 'a'-'z' as 'A'-'Z', every other byte as it is, by a mask.
char upper_case(char c) {
  const std::uint64_t b = static_cast<unsigned char>(c);
  return static_cast<char>(b - (masks::less(b - 'a', 26) << 5));
}

// Which bytes of the typed text separate the key's characters: dashes and White_Space. Where
// they stand is public, the layout of the text and not the key (the groups are shown as typed);
// the key's characters themselves are not. A non-ASCII character is never one of the key's, it
// is white space or makes the text invalid, so its bytes are public too and are decoded as
// they are. Each byte's class: kKeyByte, kSpaceByte (part of a White_Space character) or
// kDash. `text` keeps its marks but for the non-ASCII bytes: its key characters stay secret.
constexpr std::uint8_t kKeyByte = 0;
constexpr std::uint8_t kSpaceByte = 1;
constexpr std::uint8_t kDash = 2;
constexpr std::uint8_t kNonAscii = 4;

std::vector<std::uint8_t> separator_layout(std::string_view text) {
  std::vector<std::uint8_t> layout(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t b = static_cast<unsigned char>(text[i]);
    const std::uint64_t space = masks::is_ascii_white_space(b);
    layout[i] = static_cast<std::uint8_t>(space * kSpaceByte | masks::equal(b, '-') * kDash |
                                          (b >> 7) * kNonAscii);
  }
  declassify(layout.data(), layout.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (layout[pos] != kNonAscii) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    std::size_t end = pos;  // decoded only within the run of non-ASCII bytes
    for (; end < text.size() && layout[end] == kNonAscii; ++end) declassify(&text[end], 1);
    const std::uint8_t kind =
        is_white_space(decode_utf8(text.substr(0, end), pos)) ? kSpaceByte : kKeyByte;
    for (std::size_t i = start; i < pos; ++i) layout[i] = kind;
  }
  return layout;
}

}  // namespace

Result<SecretText> generate_recovery_key() {
  RecoveryKey key;
  TB_TRY(fill_random(key.span()));  // fill_random wipes the buffer when it fails
  mark_secret(key.data(), key.size());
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
  // White space at either end is trimmed; the text must then begin with "TBRK" (in any case,
  // with or without its dash), and dashes and white space may stand anywhere after it, in any
  // number. Only a-z are upper-cased, so no look-alike is ever mapped onto the alphabet.
  const std::vector<std::uint8_t> layout = separator_layout(text);
  std::size_t start = 0;
  while (start < text.size() && layout[start] == kSpaceByte) ++start;
  if (text.size() - start < 4) return CoreError::InvalidRecoveryKey();
  std::uint64_t prefix_differs = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    prefix_differs |= static_cast<unsigned char>(upper_case(text[start + i])) ^
                      static_cast<unsigned char>(kPrefix[i]);
  }
  // The prefix is the same for every key: whether the text begins with it tells nothing.
  if (declassified(prefix_differs) != 0) return CoreError::InvalidRecoveryKey();

  SecretText compact;
  compact.reserve(text.size() - start - 4);
  for (std::size_t i = start + 4; i < text.size(); ++i) {
    if (layout[i] == kKeyByte) compact.push_back(upper_case(text[i]));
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
