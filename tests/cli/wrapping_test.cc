// Breaking the tool's texts to a width, and the entry table's fitting, on the texts themselves:
// where a line breaks, what a continuation line starts with, and what is never broken.
#include <gtest/gtest.h>

#include "cli/display.h"
#include "cli/wrapped_output.h"

namespace tindlebox::cli {
namespace {

TEST(CliWrapping, LinesBreakAtSpacesOnly) {
  const std::string id(32, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"fits", "Eintrag gelöscht: Erster", 24, "Eintrag gelöscht: Erster"},
      {"one break, indented", "tindlebox: Vault ist gesperrt", 20,
       "tindlebox: Vault ist\n  gesperrt"},
      {"a prompt keeps its closing space", "Recovery-Phrase (wird nicht angezeigt): ", 30,
       "Recovery-Phrase (wird nicht\n  angezeigt): "},
      {"an id wider than the room stands alone, whole", "ID " + id + " ok", 20,
       "ID\n  " + id + "\n  ok"},
      {"umlauts count as one cell", "äöü äöü äöü", 7, "äöü äöü\n  äöü"},
      {"a value under its label", "Faktoren:   eins zwei drei vier", 24,
       "Faktoren:   eins zwei\n            drei vier"},
      {"every line on its own", "kurz\nnoch eine lange Zeile\n", 12,
       "kurz\nnoch eine\n  lange\n  Zeile\n"},
      {"indentation is kept", "    Gruppe eins zwei", 14, "    Gruppe\n      eins\n      zwei"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_lines(c.text, c.width), c.expected) << c.what;
  }
}

TEST(CliWrapping, ATableThatCannotShrinkBreaksItsLastColumn) {
  const std::vector<std::vector<std::string>> rows{
      {"Name", "ID", "Befund"},
      {"Ganz", "0123abcd", "in Ordnung"},
      {"Kaputt", "4567ef01", "Phrase lässt sich nicht öffnen (beschädigt)"}};
  // The name is cut to its header first; the finding is broken only then.
  EXPECT_EQ(fit_table(rows, {0}, 40),
            "Name  ID        Befund\n"
            "Ganz  0123abcd  in Ordnung\n"
            "Kap…  4567ef01  Phrase lässt sich nicht\n"
            "                öffnen (beschädigt)\n");
  // Exactly as wide as the terminal: left whole.
  EXPECT_EQ(fit_table(rows, {0}, 61), format_table(rows));
}

TEST(CliWrapping, ListLongBlocksAlignTheirValues) {
  const std::vector<std::vector<std::string>> rows{
      {"Name", "Als Ganzes geprüft", "ID"},
      {"Erster", "04.01.2027 11:15", "ab12"},
      {"Zweiter Eintrag mit langem Namen", "04.01.2027 11:16", "cd34"}};
  EXPECT_EQ(format_records(rows, 40),
            "Name:               Erster\n"
            "Als Ganzes geprüft: 04.01.2027 11:15\n"
            "ID:                 ab12\n"
            "\n"
            "Name:               Zweiter Eintrag mit\n"
            "                    langem Namen\n"
            "Als Ganzes geprüft: 04.01.2027 11:16\n"
            "ID:                 cd34\n");
}

}  // namespace
}  // namespace tindlebox::cli
