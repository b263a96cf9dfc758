// A recovery key text is "TBRK-", thirteen groups of four base32 characters (the 32 key bytes)
// and a check group of seven. A key that has the right length and alphabet but fails its check
// is tried with every single character replaced by every other one of the alphabet (59 × 31
// parses, a few milliseconds of SHA-256): the group where a replacement passes is the one to look
// at. Every candidate lives in a wiping buffer.
#include "recovery/key_hint.h"

#include <set>

#include "platform/secret.h"
#include "recovery/recovery_key.h"

namespace tindlebox {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t kGroupChars = 4;
constexpr std::size_t kKeyChars = 52;
constexpr std::size_t kCheckChars = 7;

constexpr std::string_view kKeyPrefix = "Ein Recovery-Key beginnt mit „TBRK-“.";
constexpr std::string_view kKeyCheckGroupTypo =
    "Die Prüfgruppe (die letzten sieben Zeichen) ist vermutlich vertippt.";
constexpr std::string_view kKeyCheckMismatch =
    "Die Prüfgruppe passt nicht zu den übrigen Zeichen: mindestens ein Zeichen ist vertippt.";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 1 to 13 for the key's groups, 0 for the check group.
std::size_t group_of(std::size_t index) { return index < kKeyChars ? index / kGroupChars + 1 : 0; }

// `group` 1 to 13, or 0 for the check group.
std::string key_outside_alphabet(char c, std::size_t group) {
  const std::string at = group == 0 ? std::string("in der Prüfgruppe (der letzten)")
                                    : "in Gruppe " + std::to_string(group);
  switch (c) {
    case '0':
      return "Eine Null (0) " + at + " kommt in Recovery-Keys nicht vor; gemeint ist wohl „O“.";
    case '1':
      return "Eine Eins (1) " + at +
             " kommt in Recovery-Keys nicht vor; gemeint ist wohl „I“ oder „L“.";
    case '8':
      return "Eine Acht (8) " + at + " kommt in Recovery-Keys nicht vor; gemeint ist wohl „B“.";
    case '9':
      return "Eine Neun (9) " + at + " kommt in Recovery-Keys nicht vor; gemeint ist wohl „G“.";
    default:
      return "Ein Zeichen " + at + " gehört nicht zum Recovery-Key (nur A bis Z und 2 bis 7).";
  }
}

std::string key_missing(std::size_t count) {
  return (count == 1 ? std::string("Es fehlt ein Zeichen")
                     : "Es fehlen " + std::to_string(count) + " Zeichen") +
         " (13 Gruppen zu vier und eine Prüfgruppe zu sieben Zeichen).";
}

std::string key_extra(std::size_t count) {
  return std::to_string(count) +
         " Zeichen zu viel (13 Gruppen zu vier und eine Prüfgruppe zu sieben Zeichen).";
}

std::string key_group_typo(std::size_t group) {
  return "Gruppe " + std::to_string(group) + " ist vermutlich vertippt.";
}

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
  if (!rest.starts_with("TBRK")) return std::string(kKeyPrefix);
  rest.remove_prefix(4);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (kAlphabet.find(rest[i]) == std::string_view::npos) {
      return key_outside_alphabet(rest[i], group_of(i));
    }
  }
  const std::size_t expected = kKeyChars + kCheckChars;
  if (rest.size() < expected) return key_missing(expected - rest.size());
  if (rest.size() > expected) return key_extra(rest.size() - expected);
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
    return group == 0 ? std::string(kKeyCheckGroupTypo) : key_group_typo(group);
  }
  return std::string(kKeyCheckMismatch);
}

}  // namespace tindlebox
