// A recovery key text is "TBRK-", thirteen groups of four base32 characters (the 32 key bytes)
// and a check group of seven. A key that has the right length and alphabet but fails its check
// is tried with every single character replaced by every other one of the alphabet (59 × 31
// parses, a few milliseconds of SHA-256): the group where a replacement passes is the one to look
// at. Every candidate lives in a wiping buffer.
#include "cli/hints.h"

#include <set>
#include <vector>

#include "mnemonic/normalize.h"
#include "mnemonic/word_lists.h"
#include "platform/secret.h"
#include "recovery/recovery_key.h"
#include "cli/texts.h"
#include "text/utf8.h"

namespace tindlebox::cli {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t kGroupChars = 4;
constexpr std::size_t kKeyChars = 52;
constexpr std::size_t kCheckChars = 7;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 1 to 13 for the key's groups, 0 for the check group.
std::size_t group_of(std::size_t index) { return index < kKeyChars ? index / kGroupChars + 1 : 0; }

}  // namespace

std::string recovery_key_hint(std::string_view typed) {
  if (parse_recovery_key(typed).ok()) return {};
  SecretText compact;
  compact.reserve(typed.size());
  for (const char c : typed) {
    if (c == '-' || is_space(c)) continue;
    compact.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  std::string_view rest = compact.view();
  if (!rest.starts_with("TBRK")) return std::string(text::kKeyPrefix);
  rest.remove_prefix(4);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (kAlphabet.find(rest[i]) == std::string_view::npos) {
      return text::key_outside_alphabet(rest[i], group_of(i));
    }
  }
  const std::size_t expected = kKeyChars + kCheckChars;
  if (rest.size() < expected) return text::key_missing(expected - rest.size());
  if (rest.size() > expected) return text::key_extra(rest.size() - expected);
  std::set<std::size_t> groups;
  SecretText candidate;
  for (std::size_t i = 0; i < expected; ++i) {
    for (const char replacement : kAlphabet) {
      if (replacement == rest[i]) continue;
      candidate.clear();
      candidate.append("TBRK");
      candidate.append(rest.substr(0, i));
      candidate.push_back(replacement);
      candidate.append(rest.substr(i + 1));
      if (parse_recovery_key(candidate.view()).ok()) {
        groups.insert(group_of(i));
      }
    }
  }
  if (groups.size() == 1) {
    const std::size_t group = *groups.begin();
    return group == 0 ? std::string(text::kKeyCheckGroupTypo) : text::key_group_typo(group);
  }
  return std::string(text::kKeyCheckMismatch);
}

std::string phrase_hint(std::span<const std::uint8_t> phrase) {
  const std::string_view text(reinterpret_cast<const char*>(phrase.data()), phrase.size());
  if (!is_valid_utf8(text)) return {};
  const NormalizedPhrase normalized = normalize_phrase(text);
  std::vector<std::string_view> words;
  for (std::string_view rest = normalized.text.view(); !rest.empty();) {
    const std::size_t space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) return {};

  // The list most of the words come from is the one the phrase was meant in.
  const bip39::WordList* best = nullptr;
  std::size_t best_found = 0;
  bool capitals = false;
  SecretText lower;
  for (const bip39::WordList& list : bip39::word_lists()) {
    std::size_t found = 0;
    for (const std::string_view word : words) {
      if (list.find(word)) {
        ++found;
        continue;
      }
      lower.clear();
      for (const char c : word) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
      if (list.find(lower.view())) {
        ++found;
        capitals = true;
      }
    }
    if (found > best_found) {
      best = &list;
      best_found = found;
    }
  }
  if (capitals) return std::string(text::kPhraseCapitals);
  if (best == nullptr) return std::string(text::kPhraseNoList);
  std::string unknown;
  std::size_t unknown_count = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (best->find(words[i])) continue;
    unknown += (unknown.empty() ? "" : ", ") + std::to_string(i + 1);
    ++unknown_count;
  }
  if (unknown_count == 0) return std::string(text::kPhraseChecksum);
  return text::phrase_unknown_words(unknown, unknown_count);
}

}  // namespace tindlebox::cli
