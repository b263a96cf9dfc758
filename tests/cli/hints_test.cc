// The tool's hints for a refused recovery key and phrase, on their own, and the retries at the
// prompt: a typo is placed in its group, a character outside the alphabet is named with what it
// was likely meant to be, a phrase's unknown word is told by position, capitals and a failed
// checksum each get their own advice.
#include "cli/hints.h"

#include <gtest/gtest.h>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "recovery/recovery_key.h"

namespace tindlebox::cli {
namespace {

using testing::kEnglish12;

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// `key` with the character at text position `at` (counted in the 77-character form) replaced by
// the next one of the alphabet.
std::string with_typo(std::string key, std::size_t at) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  key[at] = kAlphabet[(kAlphabet.find(key[at]) + 1) % kAlphabet.size()];
  return key;
}

TEST(CliHints, ARecoveryKeyTypoIsPlaced) {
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
      {key.substr(0, 76), "Es fehlt ein Zeichen (13 Gruppen zu vier und eine Prüfgruppe zu "
                          "sieben Zeichen)."},
      {key.substr(0, 70), "Es fehlen 7 Zeichen (13 Gruppen zu vier und eine Prüfgruppe zu "
                          "sieben Zeichen)."},
      {key + "AB", "2 Zeichen zu viel (13 Gruppen zu vier und eine Prüfgruppe zu sieben "
                   "Zeichen)."},
      {"TBRX" + key.substr(4), "Ein Recovery-Key beginnt mit „TBRK-“."},
      {zero, "Eine Null (0) in Gruppe 3 kommt in Recovery-Keys nicht vor; gemeint ist wohl „O“."},
      {eight, "Eine Acht (8) in Gruppe 13 kommt in Recovery-Keys nicht vor; gemeint ist wohl "
              "„B“."},
      {with_typo(key, 5 + 4 * 5 + 2), "Gruppe 5 ist vermutlich vertippt."},
      {with_typo(key, 5), "Gruppe 1 ist vermutlich vertippt."},
      {with_typo(key, 76), "Die Prüfgruppe (die letzten sieben Zeichen) ist vermutlich vertippt."},
      {with_typo(with_typo(key, 5), 40),
       "Die Prüfgruppe passt nicht zu den übrigen Zeichen: mindestens ein Zeichen ist vertippt."},
  };
  for (const Case& c : cases) EXPECT_EQ(recovery_key_hint(c.typed), c.hint) << c.typed;
}

TEST(CliHints, APhraseIsToldWhatIsWrongWithIt) {
  struct Case {
    std::string phrase;
    std::string hint;
  } cases[] = {
      {"ABANDON abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "about",
       "BIP39-Wörter werden klein geschrieben; die Phrase bitte in Kleinbuchstaben eingeben."},
      {"abandon abandn abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "about",
       "Wort 2 steht nicht in der Wortliste."},
      {"abandon abandn abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abot",
       "Die Wörter 2, 12 stehen nicht in der Wortliste."},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abandon",
       "Alle Wörter stehen in der Wortliste, aber die Prüfsumme stimmt nicht: ein Wort ist falsch "
       "oder die Reihenfolge vertauscht."},
      {"abandon abandon", ""},  // the library's message says it all
  };
  for (const Case& c : cases) EXPECT_EQ(phrase_hint(as_bytes(c.phrase)), c.hint) << c.phrase;
}

TEST(CliHints, ThePromptAsksAgainUpToThreeTimes) {
  const testing::TempDir dir;
  const testing::CheapVault vault = testing::make_cheap_vault(dir, {});
  testing::PtySession tool({"list", vault.vault, "--password-file", vault.password});
  const std::string& key = vault.recovery_key_text;
  ASSERT_TRUE(tool.wait_for("Recovery-Key: ")) << tool.output();
  tool.type(key.substr(0, 76) + "\n");
  ASSERT_TRUE(tool.wait_for("Recovery-Key ist ungültig oder hat eine falsche Prüfsumme. Es fehlt "
                            "ein Zeichen"))
      << tool.output();
  ASSERT_TRUE(tool.wait_for("Bitte noch einmal.\r\nRecovery-Key: ")) << tool.output();
  tool.type(key + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_NE(tool.output().find("keine Einträge"), std::string::npos) << tool.output();

  testing::PtySession failing({"list", vault.vault, "--password-file", vault.password});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(failing.wait_for("Recovery-Key: ")) << failing.output();
    failing.type("TBRK-0\n");
  }
  EXPECT_EQ(failing.wait_exit(), 3) << failing.output();
  EXPECT_NE(failing.output().find("Hinweis: Eine Null (0) in Gruppe 1"), std::string::npos)
      << failing.output();
}

}  // namespace
}  // namespace tindlebox::cli
