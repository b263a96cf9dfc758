// The advice for a refused recovery key: a typo is placed in its group, a character outside the
// alphabet is named with what it was likely meant to be, missing and extra characters counted.
#include "recovery/key_hint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "recovery/recovery_key.h"

namespace tindlebox {
namespace {

// `key` with the character at text position `at` (counted in the 77-character form) replaced by
// the next one of the alphabet.
std::string with_typo(std::string key, std::size_t at) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  key[at] = kAlphabet[(kAlphabet.find(key[at]) + 1) % kAlphabet.size()];
  return key;
}

TEST(RecoveryKeyHint, ATypoIsPlacedInItsGroup) {
  const std::string key(generate_recovery_key().value().view());
  ASSERT_EQ(key.size(), 77u);
  std::string lower = key;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string zero = key;
  zero[5 + 2 * 5 + 1] = '0';  // group 3
  std::string eight = key;
  eight[5 + 12 * 5] = '8';  // group 13
  struct Case {
    std::string typed;
    std::string hint;
  } cases[] = {
      {key, ""},
      {lower, ""},
      {key.substr(0, 76),
       "Es fehlt ein Zeichen (13 Gruppen zu vier und eine Prüfgruppe zu "
       "sieben Zeichen)."},
      {key.substr(0, 70),
       "Es fehlen 7 Zeichen (13 Gruppen zu vier und eine Prüfgruppe zu "
       "sieben Zeichen)."},
      {key + "AB",
       "2 Zeichen zu viel (13 Gruppen zu vier und eine Prüfgruppe zu sieben "
       "Zeichen)."},
      {"TBRX" + key.substr(4), "Ein Recovery-Key beginnt mit „TBRK-“."},
      {zero, "Eine Null (0) in Gruppe 3 kommt in Recovery-Keys nicht vor; gemeint ist wohl „O“."},
      {eight,
       "Eine Acht (8) in Gruppe 13 kommt in Recovery-Keys nicht vor; gemeint ist wohl "
       "„B“."},
      {with_typo(key, 5 + 4 * 5 + 2), "Gruppe 5 ist vermutlich vertippt."},
      {with_typo(key, 5), "Gruppe 1 ist vermutlich vertippt."},
      {with_typo(key, 76), "Die Prüfgruppe (die letzten sieben Zeichen) ist vermutlich vertippt."},
      {with_typo(with_typo(key, 5), 40),
       "Die Prüfgruppe passt nicht zu den übrigen Zeichen: mindestens ein Zeichen ist vertippt."},
  };
  for (const Case& c : cases) EXPECT_EQ(recovery_key_hint(c.typed), c.hint) << c.typed;
}

// A typo at every position names the group it is in: "TBRK-", thirteen groups of four, each
// after a dash, then the check group of seven (text positions 70 to 76), its first character
// and the last of group 13 beside it included. So does a character outside the alphabet there.
TEST(RecoveryKeyHint, ATypoAtEveryPositionNamesItsGroup) {
  const std::string key(generate_recovery_key().value().view());
  ASSERT_EQ(key.size(), 77u);
  const std::string check_group =
      "Die Prüfgruppe (die letzten sieben Zeichen) ist vermutlich vertippt.";
  for (std::size_t group = 1; group <= 14; ++group) {
    const std::size_t start = 5 * group;
    const std::size_t length = group <= 13 ? 4 : 7;
    const std::string hint =
        group <= 13 ? "Gruppe " + std::to_string(group) + " ist vermutlich vertippt." : check_group;
    for (std::size_t at = start; at < start + length; ++at) {
      EXPECT_EQ(recovery_key_hint(with_typo(key, at)), hint) << "typo at " << at;
    }
    for (const std::size_t at : {start, start + length - 1}) {
      std::string zero = key;
      zero[at] = '0';
      const std::string where = group <= 13 ? "in Gruppe " + std::to_string(group)
                                            : std::string("in der Prüfgruppe (der letzten)");
      EXPECT_EQ(
          recovery_key_hint(zero),
          "Eine Null (0) " + where + " kommt in Recovery-Keys nicht vor; gemeint ist wohl „O“.")
          << "zero at " << at;
    }
  }
}

}  // namespace
}  // namespace tindlebox
