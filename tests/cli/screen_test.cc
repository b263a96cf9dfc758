// The tool as a person sees it in a terminal of 80 × 24 and of 100 × 30 cells (tmux): a typo in
// the password costs no retyping of the phrase, every line the tool writes fits the window (so
// the terminal never breaks a word or an id in two), an id stands whole on one row, the entry
// table fits to the last column, and the new key's QR code is on the screen with the key and
// reads back into the modules of its matrix.
#include <gtest/gtest.h>

#include <regex>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "cli/qr_render.h"
#include "cli/tmux_session.h"
#include "native/methods.h"

namespace tindlebox::testing {
namespace {

struct Size {
  unsigned columns;
  unsigned rows;
};
constexpr Size kSizes[] = {{80, 24}, {100, 30}};

std::string where(const Size& size) {
  return std::to_string(size.columns) + "×" + std::to_string(size.rows);
}

// No line the tool wrote is wider than the window; each `id` shown stands whole on one row.
void expect_fits(const TmuxSession& session, const std::vector<std::string>& ids,
                 const std::string& what) {
  for (const std::string& line : session.lines()) {
    EXPECT_LE(cells(line), session.columns()) << what << ": the terminal wrapped\n" << line;
  }
  std::string rows;
  for (const std::string& row : session.rows()) rows += row + "\n";
  for (const std::string& id : ids) {
    if (session.text().find(id) == std::string::npos) continue;
    EXPECT_NE(rows.find(id), std::string::npos) << what << ": id split\n" << rows;
  }
}

class CliScreen : public ::testing::Test {
 protected:
  void SetUp() override { vault_ = make_cheap_vault(dir_, {{"Erster", std::string(kEnglish12)}}); }
  std::vector<std::string> secrets() const {
    return {"--password-file", vault_.password, "--recovery-key-file", vault_.recovery_key};
  }
  TempDir dir_;
  CheapVault vault_;
};

TEST_F(CliScreen, AWrongPasswordIsAskedAgainWithoutTheWholeInput) {
  for (const Size& size : kSizes) {
    TempDir dir;
    const CheapVault vault = make_cheap_vault(dir, {{"Erster", std::string(kEnglish12)}});
    TmuxSession tool({"add", vault.vault, "--name", "Zweiter", "--chain", "bitcoin"}, size.columns,
                     size.rows);
    ASSERT_TRUE(tool.wait_for("Recovery-Phrase (wird nicht angezeigt):")) << tool.text();
    tool.type(std::string(kOtherEnglish12));
    ASSERT_TRUE(tool.wait_for("Masterpasswort:")) << tool.text();
    tool.type("korrekt pferd batteri");
    ASSERT_TRUE(tool.wait_for("Recovery-Key:")) << tool.text();
    tool.type(vault.recovery_key_text);
    ASSERT_TRUE(tool.wait_for("Noch 2 Versuche")) << tool.text();
    ASSERT_TRUE(tool.wait_for("Masterpasswort:", 2)) << tool.text();
    tool.type(std::string(kPassword));
    ASSERT_TRUE(tool.wait_for("Recovery-Key (nur Enter: der eben eingegebene):")) << tool.text();
    tool.type("");  // the key typed before is kept
    EXPECT_EQ(tool.wait_exit(), 0) << where(size) << "\n" << tool.text();
    const std::string shown = unwrapped(tool.text());
    EXPECT_EQ(shown.find("Recovery-Phrase ("), shown.rfind("Recovery-Phrase (")) << shown;
    std::smatch id;
    ASSERT_TRUE(std::regex_search(shown, id, std::regex("ID ([0-9a-f]{32})"))) << shown;
    expect_fits(tool, {id[1]}, where(size));
    EXPECT_EQ(tool.text().find(kPassword), std::string::npos);
    const CliResult listed = run_cli({"list", vault.vault, "--json", "--password-file",
                                      vault.password, "--recovery-key-file", vault.recovery_key});
    EXPECT_NE(listed.out.find("\"name\":\"Zweiter\""), std::string::npos) << listed.out;
  }
}

TEST_F(CliScreen, ThreeWrongPairsEndWithTheStatusOfWrongCredentials) {
  TmuxSession tool({"list", vault_.vault}, 80, 24);
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(tool.wait_for("Masterpasswort:", attempt)) << tool.text();
    tool.type("falsch falsch falsch");
    ASSERT_TRUE(tool.wait_for(attempt == 1 ? "Recovery-Key:" : "Recovery-Key (nur Enter",
                              attempt == 1 ? 1 : attempt - 1))
        << tool.text();
    tool.type(attempt == 1 ? vault_.recovery_key_text : "");
  }
  EXPECT_EQ(tool.wait_exit(), 3) << tool.text();
  EXPECT_NE(tool.text().find("tindlebox: Masterpasswort oder Recovery-Key ist falsch"),
            std::string::npos)
      << tool.text();
}

TEST_F(CliScreen, ValidateAsksAgainOnAnInvalidPhrase) {
  for (const Size& size : kSizes) {
    TmuxSession tool({"validate"}, size.columns, size.rows);
    ASSERT_TRUE(tool.wait_for("Recovery-Phrase")) << tool.text();
    tool.type(std::string(kEnglish12.substr(0, kEnglish12.size() - 5)) + "abandon");
    ASSERT_TRUE(tool.wait_for("Bitte noch einmal.")) << tool.text();
    ASSERT_TRUE(tool.wait_for("Recovery-Phrase", 2)) << tool.text();
    tool.type(std::string(kEnglish12));
    EXPECT_EQ(tool.wait_exit(), 0) << tool.text();
    expect_fits(tool, {}, "validate " + where(size));
  }
}

TEST_F(CliScreen, HelpAndMessagesFitTheWindow) {
  // An entry whose phrase does not open: check's longest finding.
  TempDir dir;
  const CheapVault damaged = make_cheap_vault(
      dir, {{"Ganz", std::string(kEnglish12)}, {"Vertauscht", std::string(kOtherEnglish12)}},
      [](OpenVault& open_vault) {
        std::vector<Entry>& entries = open_vault.records.entries;
        entries[1].phrase_nonce = entries[0].phrase_nonce;
        entries[1].phrase_ciphertext = entries[0].phrase_ciphertext;
      });
  const std::vector<std::vector<std::string>> commands{
      {"info", vault_.vault},
      {"check", damaged.vault, "--password-file", damaged.password, "--recovery-key-file",
       damaged.recovery_key},
      {"--help"},
      {"help", "key", "new"},
      {"help", "create"},
      {"info", "--help"},
      {"help", "list"},
      {"check", "--help"},
      {"help", "add"},
      {"help", "reveal"},
      {"help", "delete"},
      {"help", "validate"},
      {"help", "completion"},
      {"help", "device-key", "export"},
      {"add", vault_.vault, "--chain", "bitcoin"},
      {"list", dir_.file("nirgends.tbx"), "--password-file", vault_.password},
      {"check", vault_.vault, "--password-file", dir_.file("fehlt.txt"), "--recovery-key-file",
       vault_.recovery_key},
  };
  for (const Size& size : kSizes) {
    for (const std::vector<std::string>& args : commands) {
      TmuxSession tool(args, size.columns, size.rows);
      const int status = tool.wait_exit();
      EXPECT_NE(status, -1) << args[0] << " " << args[1 % args.size()];
      expect_fits(tool, {}, where(size) + " " + args[0] + " " + args[1 % args.size()]);
    }
  }
}

TEST_F(CliScreen, TheDeleteQuestionAndItsAnswerKeepTheIdWhole) {
  TempDir dir;
  const CheapVault named = make_cheap_vault(
      dir,
      {{"Ein recht langer Name eines Eintrags, der die Zeile füllt", std::string(kEnglish12)}});
  for (const Size& size : kSizes) {
    std::vector<std::string> args{"delete", named.vault, named.ids[0]};
    args.insert(args.end(),
                {"--password-file", named.password, "--recovery-key-file", named.recovery_key});
    TmuxSession tool(args, size.columns, size.rows);
    ASSERT_TRUE(tool.wait_for("löschen? [j/N]")) << tool.text();
    tool.type(size.columns == 80 ? "n" : "j");
    EXPECT_EQ(tool.wait_exit(), size.columns == 80 ? 1 : 0) << tool.text();
    expect_fits(tool, named.ids, where(size));
  }
}

// The table's natural width is the name's plus 60 cells (a single entry: an 8-digit id); a cell
// more and it is made narrower, the time of day left out first (6 cells), then the name cut.
TEST_F(CliScreen, TheEntryTableFitsToTheLastColumn) {
  for (const Size& size : kSizes) {
    // 0: fits exactly; 1: fits once the time of day is left out; 7: the name is cut as well.
    for (const std::size_t extra : {0, 1, 7}) {
      TempDir dir;
      const std::string name(size.columns - 60 + extra, 'N');
      const CheapVault vault = make_cheap_vault(dir, {{name, std::string(kEnglish12)}});
      TmuxSession tool({"list", vault.vault, "--password-file", vault.password,
                        "--recovery-key-file", vault.recovery_key},
                       size.columns, size.rows);
      EXPECT_EQ(tool.wait_exit(), 0) << tool.text();
      const std::string what = where(size) + " and " + std::to_string(extra) + " over";
      expect_fits(tool, {}, what);
      std::size_t widest = 0;
      for (const std::string& line : tool.lines()) widest = std::max(widest, cells(line));
      // Cut no more than needed: to the last column.
      if (extra != 1) {
        EXPECT_EQ(widest, size.columns) << what << "\n" << tool.text();
      }
      EXPECT_EQ(tool.text().find(name) != std::string::npos, extra < 7) << what << "\n"
                                                                        << tool.text();
    }
  }
}

TEST_F(CliScreen, ListLongIsOneBlockPerEntryWhenTheTableDoesNotFit) {
  for (const Size& size : kSizes) {
    std::vector<std::string> args{"list", vault_.vault, "--long"};
    const std::vector<std::string> more = secrets();
    args.insert(args.end(), more.begin(), more.end());
    TmuxSession tool(args, size.columns, size.rows);
    EXPECT_EQ(tool.wait_exit(), 0) << tool.text();
    const std::string text = tool.text();
    EXPECT_NE(text.find("Name:               Erster\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sprache:            Englisch\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Als Ganzes geprüft: "), std::string::npos) << text;
    EXPECT_NE(text.find("ID:                 " + vault_.ids[0] + "\n"), std::string::npos) << text;
    expect_fits(tool, vault_.ids, where(size));
  }
  // Without --long, no column claims a check the library never repeats.
  const CliResult plain = run_cli({"list", vault_.vault, "--password-file", vault_.password,
                                   "--recovery-key-file", vault_.recovery_key});
  EXPECT_EQ(plain.out.find("geprüft"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("Geprüft"), std::string::npos) << plain.out;
}

// The drawing read back, one module per half (or whole) cell: light is a block, dark a space.
std::vector<std::vector<bool>> read_back(const std::vector<std::string>& rows, bool full_blocks) {
  std::vector<std::vector<bool>> light;
  const std::string upper = "\xe2\x96\x80", lower = "\xe2\x96\x84", both = "\xe2\x96\x88";
  for (const std::string& row : rows) {
    std::vector<bool> top, bottom;
    for (std::size_t i = 0; i < row.size();) {
      const bool block = row.compare(i, 3, both) == 0;
      const bool up = block || row.compare(i, 3, upper) == 0;
      const bool down = block || row.compare(i, 3, lower) == 0;
      if (!up && !down && row[i] != ' ') throw std::runtime_error("not a QR cell: " + row);
      i += row[i] == ' ' ? 1 : 3;
      if (full_blocks) {  // two cells a module
        if (i >= row.size() || (row[i] == ' ') != !up) throw std::runtime_error("half module");
        i += row[i] == ' ' ? 1 : 3;
      }
      top.push_back(up);
      bottom.push_back(down);
    }
    light.push_back(top);
    if (!full_blocks) light.push_back(bottom);
  }
  return light;
}

// The modules of `matrix` (width, line feed, '1' dark, '0' light) match `light` inside a quiet
// zone of `quiet` modules that is light throughout.
void expect_modules(const std::string& matrix, const std::vector<std::vector<bool>>& light,
                    int quiet, const std::string& what) {
  const int width = std::stoi(matrix.substr(0, matrix.find('\n')));
  const std::string modules = matrix.substr(matrix.find('\n') + 1);
  ASSERT_GE(light.size(), static_cast<std::size_t>(width + quiet)) << what;
  for (std::size_t y = 0; y < light.size(); ++y) {
    ASSERT_EQ(light[y].size(), static_cast<std::size_t>(width + 2 * quiet)) << what << " row " << y;
    for (std::size_t x = 0; x < light[y].size(); ++x) {
      const int mx = static_cast<int>(x) - quiet, my = static_cast<int>(y) - quiet;
      const bool inside = mx >= 0 && my >= 0 && mx < width && my < width;
      const bool expected = !inside || modules[static_cast<std::size_t>(my * width + mx)] == '0';
      ASSERT_EQ(light[y][x], expected) << what << " module " << mx << "," << my;
    }
  }
}

TEST(CliQrDrawing, EveryStyleReadsBackIntoTheMatrix) {
  const SecretText key = methods::generate_recovery_key().value();
  const std::string matrix(methods::qr_matrix(key.view()).value().view());
  for (const cli::QrStyle style :
       {cli::QrStyle{true, 4, 4}, cli::QrStyle{false, 4, 4}, cli::QrStyle{false, 2, 1}}) {
    const std::string drawing(cli::render_qr(matrix, false, style).value().view());
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < drawing.size(); start = drawing.find('\n', start) + 1) {
      rows.push_back(drawing.substr(start, drawing.find('\n', start) - start));
    }
    const std::string what = std::string(style.full_blocks ? "full" : "half") + " blocks, quiet " +
                             std::to_string(style.quiet_zone);
    const std::vector<std::vector<bool>> light = read_back(rows, style.full_blocks);
    expect_modules(matrix, light, style.quiet_zone, what);
    const int width = std::stoi(matrix);
    EXPECT_GE(light.size(),
              static_cast<std::size_t>(width + style.quiet_zone + style.bottom_quiet_zone))
        << what;
  }
}

// At 80 × 24 with the narrow quiet zone, at 100 × 30 with the full one; the drawing read from
// the screen (the rows above the key) is the matrix of the key shown below it.
TEST(CliQrDrawing, TheCodeIsOnTheScreenWithTheKeyAndReadsBack) {
  for (const Size& size : kSizes) {
    TmuxSession tool({"key", "new"}, size.columns, size.rows);
    ASSERT_EQ(tool.wait_exit(), 0) << tool.text();
    const std::vector<std::string> rows = tool.rows();
    ASSERT_LE(rows.size(), size.rows) << tool.text();
    std::vector<std::string> drawing;
    std::string key;
    for (const std::string& row : rows) {
      if (row.rfind("TBRK-", 0) == 0) key = row;
      if (key.empty() && !row.empty()) drawing.push_back(row);
    }
    ASSERT_EQ(key.size(), 77u) << tool.text();
    std::size_t width = 0;
    for (const std::string& row : drawing) width = std::max(width, cells(row));
    for (std::string& row : drawing) row.append(width - cells(row), ' ');
    const std::string matrix(methods::qr_matrix(key).value().view());
    expect_modules(matrix, read_back(drawing, false), size.columns == 80 ? 2 : 4, where(size));
    expect_fits(tool, {key}, where(size));
  }
}

}  // namespace
}  // namespace tindlebox::testing
