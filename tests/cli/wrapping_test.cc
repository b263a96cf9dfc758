// Breaking the tool's texts to a width, and the entry table's fitting, on the texts themselves:
// where a line breaks, what a continuation line starts with, and what is never broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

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

// The length by its definition: one more than the longest common prefix of two different ids.
std::size_t prefix_length_by_pairs(const std::vector<std::string>& ids, std::size_t minimum) {
  std::size_t length = minimum;
  for (const std::string& a : ids) {
    for (const std::string& b : ids) {
      if (a == b) continue;
      const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
      length = std::max(length, static_cast<std::size_t>(differ.first - a.begin()) + 1);
    }
  }
  return length;
}

TEST(CliWrapping, IdsAreShownAsFarAsTheyDiffer) {
  const std::string same_ten = "0123456789";
  const struct {
    std::vector<std::string> ids;
    std::size_t minimum;
    std::size_t expected;
  } cases[] = {
      {{}, 8, 8},
      {{"0123456789abcdef"}, 8, 8},
      {{"01230000aaaa", "01240000aaaa"}, 8, 8},
      {{"01230000aaaa", "01240000aaaa"}, 2, 4},
      {{"ab000000", "ac000000"}, 1, 2},
      {{same_ten + "ab", same_ten + "cd", "ffffffffffff"}, 8, 11},
      {{"0123456789ab", "0123456789ab", "fedcba987654"}, 8, 8},  // equal in full: one entry
      {{"abc", "abd"}, 1, 3},
      {{"abcdefgh", "abcdefghi"}, 8, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unique_prefix_length(c.ids, c.minimum), c.expected)
        << ::testing::PrintToString(c.ids);
  }
  // Random ids in their real form, some of them alike far into the text.
  std::mt19937_64 random(36);
  std::vector<std::string> ids;
  for (int i = 0; i < 1500; ++i) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    ids.emplace_back(text);
  }
  for (const std::size_t minimum : {1u, 8u}) {
    EXPECT_EQ(unique_prefix_length(ids, minimum), prefix_length_by_pairs(ids, minimum));
  }
  ids.push_back(ids[7].substr(0, 13) + std::string(19, '0'));
  EXPECT_EQ(unique_prefix_length(ids, 8), prefix_length_by_pairs(ids, 8));
}

// Dates are written without strftime: the same text, in zones with and without daylight saving
// time, at its changes, and for years of other lengths.
TEST(CliWrapping, DatesReadAsStrftimeWritesThem) {
  const char* const before = std::getenv("TZ");  // NOLINT(concurrency-mt-unsafe)
  const std::string saved = before != nullptr ? before : "";
  const std::int64_t instants[] = {
      0,          1700000000,  1711846799,  1711846800,   1711850400,   1729990799,  1729994400,
      1743296400, -2208988800, 32503680000, 253402300799, 253402300800, -62135596801};
  for (const char* zone :
       {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe"}) {
    ::setenv("TZ", zone, 1);  // NOLINT(concurrency-mt-unsafe)
    ::tzset();
    for (const std::int64_t instant : instants) {
      const std::time_t when = static_cast<std::time_t>(instant);
      std::tm local{};
      ASSERT_NE(::localtime_r(&when, &local), nullptr);
      char expected[64];
      const std::size_t n = std::strftime(expected, sizeof expected, "%d.%m.%Y %H:%M", &local);
      EXPECT_EQ(local_time(static_cast<std::uint64_t>(instant)), std::string(expected, n))
          << zone << " " << instant;
    }
  }
  if (before != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  } else {
    ::unsetenv("TZ");  // NOLINT(concurrency-mt-unsafe)
  }
  ::tzset();
}

}  // namespace
}  // namespace tindlebox::cli
