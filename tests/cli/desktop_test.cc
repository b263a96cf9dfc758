// The tool as a person at an 80 × 24 terminal, or a script, uses it: check over damaged and
// whole vaults, a phrase that is already stored, the answers a question takes, tables and help
// that fit the width, and a new key shown and typed back before the vault exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "cli/commands/commands.h"
#include "cli/display.h"
#include "entries/phrase_seal.h"

namespace tindlebox::testing {
namespace {

// Drops one trailing carriage return per line, which a terminal adds before each line feed, so
// piped and terminal output compare alike: "a\r\nb\n" gives "a" and "b". A final line feed adds no
// empty last line, so back() is the last line printed. Empty text gives an empty vector, on which
// back() must not be called.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // Text that ends without a line feed still yields its last line; start then becomes size() + 1
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The words of the suite's phrases, none of which check may ever print.
std::vector<std::string> words_of_the_phrases() {
  std::vector<std::string> words;
  for (const std::string_view phrase : {kEnglish12, kOtherEnglish12}) {
    for (std::size_t start = 0; start < phrase.size();) {
      // find gives npos after the last word, and min turns that into the end of the phrase.
      const std::size_t end = std::min(phrase.find(' ', start), phrase.size());
      words.emplace_back(phrase.substr(start, end - start));
      start = end + 1;
    }
  }
  words.emplace_back("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93");  // the Japanese phrase's first word
  return words;
}

// Seals `phrase` into `entry` of `open_vault` under the entry's id and chain profile as they are
// now: stored contents no add of the library would make.
void seal_again(const OpenVault& open_vault, Entry& entry, std::string_view phrase) {
  // The entry's id goes into the seal, so a caller that changes entry.id has to do so before
  // calling this.
  Result<SealedPhrase> sealed = seal_entry_phrase(open_vault.dek.span(), open_vault.header.vault_id,
                                                  entry.id, entry.chain_id, phrase);
  // A failed ASSERT leaves only this helper, not the test that called it; the entry then keeps its
  // old seal.
  ASSERT_TRUE(sealed.ok());
  // Nonce and ciphertext belong to one sealing and must be replaced together.
  entry.phrase_nonce = sealed.value().phrase_nonce;
  entry.phrase_ciphertext = sealed.value().phrase_ciphertext;
}

// Entry 0 stays whole and each of the other four gets a different kind of damage, so the index of
// an entry is also the index of its expected finding. The vault is checked twice, once as text
// with password and recovery key and once as JSON with the device key.
TEST(CliCheck, EveryEntryIsReportedWithoutAWordAndDamageFailsTheCheck) {
  const TempDir dir;
  const CheapVault vault =
      make_cheap_vault(dir,
                       {{"Ganz", std::string(kEnglish12)},
                        {"Vertauscht", std::string(kOtherEnglish12)},
                        {"Falsch gezählt", std::string(kJapanese12)},
                        {"Andere Sprache", std::string(kOtherEnglish12)},
                        {"Anders geschrieben", std::string(kEnglish12)}},
                       [](OpenVault& open_vault) {
                         std::vector<Entry>& entries = open_vault.records.entries;
                         // The second entry holds the first one's sealed phrase, sealed under the
                         // first's id.
                         entries[1].phrase_nonce = entries[0].phrase_nonce;
                         // Entry 1 keeps its own id, so opening this phrase under that id fails
                         // although the bytes themselves are intact.
                         entries[1].phrase_ciphertext = entries[0].phrase_ciphertext;
                         // The phrase still opens and has 12 words; only the stored count
                         // disagrees with it.
                         entries[2].word_count = 24;
                         entries[3].language = "French";
                         // The right words, but with two spaces between two of them: valid, not as
                         // written.
                         std::string doubled(kEnglish12);
                         // The extra space goes in front of the first one, so "a b" becomes "a  b"
                         // and the words stay the same.
                         doubled.insert(doubled.find(' '), " ");
                         seal_again(open_vault, entries[4], doubled);
                       });
  const CliResult checked = run_cli({"check", vault.vault, "--password-file", vault.password,
                                     "--recovery-key-file", vault.recovery_key});
  // Damage found gives status 1, yet the full report is still expected on standard output.
  EXPECT_EQ(checked.status, 1) << checked.err;
  const std::string findings[] = {
      "in Ordnung",
      "Phrase lässt sich nicht öffnen (beschädigt oder nicht zu diesem Eintrag versiegelt)",
      "die Phrase hat 12 Wörter, gespeichert sind 24",
      "die Phrase ist Englisch, gespeichert ist Französisch",
      "Phrase ist gültig, aber nicht in der Form gespeichert, die tindlebox schreibt",
  };
  const std::vector<std::string> lines = lines_of(checked.out);
  // Entries are looked up by the first 8 characters of their id, and the finding has to stand on
  // that same line. The order of the lines is left open.
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string prefix = vault.ids[i].substr(0, 8);
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(prefix) != std::string::npos;
    });
    // Has to be an ASSERT, as the next line dereferences the iterator.
    ASSERT_NE(line, lines.end()) << checked.out;
    EXPECT_NE(line->find(findings[i]), std::string::npos) << *line;
  }
  EXPECT_EQ(lines.back(), "5 Einträge geprüft: 4 nicht in Ordnung.") << checked.out;

  const CliResult json =
      run_cli({"check", vault.vault, "--json", "--device-key-file", vault.device_key});
  EXPECT_EQ(json.status, 1) << json.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test. The counts
  // are 5 entries with 4 damaged, as in the text report.
  EXPECT_EQ(json.out.rfind("{\"ok\":false,\"checked\":5,\"damaged\":4,\"entries\":[", 0), 0u)
      << json.out;
  // The JSON report names problems by fixed identifiers instead of German sentences; one of each
  // kind must appear, "none" for the whole entry included.
  for (const std::string_view problem :
       {"\"problem\":\"none\"", "\"problem\":\"does_not_open\"", "\"problem\":\"word_count\"",
        "\"problem\":\"language\"", "\"problem\":\"not_canonical\""}) {
    EXPECT_NE(json.out.find(problem), std::string::npos) << json.out;
  }
  EXPECT_NE(json.out.find("\"id\":\"" + vault.ids[1] + "\""), std::string::npos) << json.out;

  // Both reports and both streams are searched, so an error message that quotes a phrase word
  // fails as well.
  for (const CliResult* result : {&checked, &json}) {
    for (const std::string& word : words_of_the_phrases()) {
      EXPECT_EQ(result->out.find(word), std::string::npos) << word << " shown:\n" << result->out;
      EXPECT_EQ(result->err.find(word), std::string::npos) << word << " shown:\n" << result->err;
    }
  }
}

TEST(CliCheck, AWholeVaultPasses) {
  const TempDir dir;
  const CheapVault vault = make_cheap_vault(
      dir, {{"Ledger alt", std::string(kEnglish12)}, {"Reserve", std::string(kJapanese12)}});
  const CliResult checked = run_cli({"check", vault.vault, "--device-key-file", vault.device_key});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(lines_of(checked.out).back(), "2 Einträge geprüft: alle in Ordnung.") << checked.out;
  // With "-" the vault comes from standard input. The string is built from a byte range, so zero
  // bytes inside the vault do not cut it short.
  const std::vector<std::uint8_t> bytes = read_bytes(vault.vault);
  const CliResult json = run_cli({"check", "-", "--json", "--device-key-file", vault.device_key},
                                 with_stdin(std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\"ok\":true,\"checked\":2,\"damaged\":0,", 0), 0u) << json.out;
}

// Starts each test with a vault that already holds kEnglish12 once. Adding that phrase again is
// the duplicate case, while kOtherEnglish12 counts as new.
class CliDuplicate : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = make_cheap_vault(dir_, {{"Erster", std::string(kEnglish12)}});
    original_ = read_bytes(vault_.vault);
  }
  // The phrase is left out of the arguments, as the tool reads it from standard input or asks for
  // it on the terminal. The device key file opens the vault, so the phrase is the first thing
  // asked for.
  std::vector<std::string> add(std::vector<std::string> more = {}) const {
    std::vector<std::string> args{
        "add",     vault_.vault,        "--name",         "Zweiter", "--chain",
        "bitcoin", "--device-key-file", vault_.device_key};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Counts entries through the tool itself: check --json writes one "problem" member per entry,
  // whole or damaged, so the number of matches is the number of entries.
  std::size_t entries() const {
    const CliResult listed =
        run_cli({"check", vault_.vault, "--json", "--device-key-file", vault_.device_key});
    const std::regex marker("\"problem\":");
    const std::string& out = listed.out;
    return static_cast<std::size_t>(std::distance(
        std::sregex_iterator(out.begin(), out.end(), marker), std::sregex_iterator()));
  }

  // Declared before vault_, so the folder is set up before the vault is made in it and outlives
  // the other members.
  TempDir dir_;
  CheapVault vault_;
  std::vector<std::uint8_t> original_;
};

TEST_F(CliDuplicate, AScriptIsRefusedUnlessItAllowsTheDuplicate) {
  // The same phrase typed differently (spaces, a line feed) is the same phrase.
  std::string spaced = "  " + std::string(kEnglish12) + " \n";
  // The text starts with two spaces, so searching from index 3 skips them and the first letter and
  // finds the gap after the first word, which grows from one space to three.
  spaced.replace(spaced.find(' ', 3), 1, "   ");
  const CliResult refused = run_cli(add(), with_stdin(spaced));
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_EQ(unwrapped(refused.err),
            "tindlebox: Diese Recovery-Phrase steht schon im Vault; nichts hinzugefügt (mit "
            "--allow-duplicate trotzdem hinzufügen)\n");
  // Compares the whole file, so a refusal that rewrote the vault with the same entries would show
  // up if even one byte changed.
  EXPECT_EQ(read_bytes(vault_.vault), original_);

  const CliResult allowed = run_cli(add({"--allow-duplicate"}), with_stdin(spaced));
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  const CliResult other = run_cli(add(), with_stdin(std::string(kOtherEnglish12)));
  EXPECT_EQ(other.status, 0) << other.err;
  // One entry from the fixture, one duplicate let in by the option and one new phrase that needed
  // no option make 3.
  EXPECT_EQ(entries(), 3u);
}

// Each case runs a new tool against the same vault, so the duplicates pile up. The first answer is
// always one the tool does not understand, which puts the real answer to the repeated question.
TEST_F(CliDuplicate, OnATerminalTheAnswerDecidesAndAnythingElseIsAskedAgain) {
  struct Case {
    std::string answer;
    bool added;
  } cases[] = {{"y", true},  {"yes", true},   {"J", true},   {"ja", true},
               {"n", false}, {"Nein", false}, {"NO", false}, {"", false}};
  // Carried across the cases: it starts with the fixture's one entry, and the four yes answers
  // bring it to 5, where the no answers must leave it.
  std::size_t expected = 1;
  for (const Case& c : cases) {
    PtySession tool(add());
    ASSERT_TRUE(tool.wait_for("Recovery-Phrase")) << tool.output();
    tool.type(std::string(kEnglish12) + "\n");
    // Named with the entries that hold it (those added by earlier cases too).
    ASSERT_TRUE(tool.wait_for("Diese Recovery-Phrase steht schon im Vault: „Erster“ (" +
                              vault_.ids[0].substr(0, 8) + ")"))
        << tool.output();
    ASSERT_TRUE(tool.wait_for("Trotzdem noch einmal hinzufügen? [j/N] ")) << tool.output();
    tool.type("vielleicht\n");
    ASSERT_TRUE(tool.wait_for("Bitte mit j (ja) oder n (nein) antworten.")) << tool.output();
    // wait_for goes on from the end of the previous match, so this can be met only by the second
    // question and not by the one already seen.
    ASSERT_TRUE(tool.wait_for("[j/N] ")) << tool.output();
    // For the empty case this is just the Enter key, which has to count as no.
    tool.type(c.answer + "\n");
    // Declining is no failure: nothing was meant to change, and nothing did.
    EXPECT_EQ(tool.wait_exit(), 0) << "„" << c.answer << "“\n" << tool.output();
    // Compares two truth values: the message must be there when nothing was added and absent when
    // something was.
    EXPECT_EQ(tool.output().find("Nichts hinzugefügt.") != std::string::npos, !c.added)
        << tool.output();
    if (c.added) ++expected;
    EXPECT_EQ(entries(), expected) << "„" << c.answer << "“";
  }
}

// Two ids with the same first 8 characters: list, check and the duplicate question of add show
// each with a short id of its own, long enough to tell it from the other.
class CliShortIds : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = make_cheap_vault(
        dir_, {{"Erster", std::string(kEnglish12)}, {"Zweiter", std::string(kEnglish12)}},
        [this](OpenVault& open_vault) {
          // The ids agree in "01234567" and part at the ninth character, "8" against "f". Nine
          // characters is therefore the shortest form that tells them apart.
          const std::string ids[] = {"0123456789abcdef0123456789abcdef",
                                     "01234567f9abcdef0123456789abcdef"};
          for (std::size_t i = 0; i < 2; ++i) {
            Entry& entry = open_vault.records.entries[i];
            // Set before seal_again, which seals under the entry's current id. The other way round
            // the phrase would not open under its new id, and check would not end with status 0.
            entry.id = ids[i];
            seal_again(open_vault, entry, kEnglish12);
            // Kept in entry order, so index 0 is "Erster" and index 1 is "Zweiter", as
            // expect_apart relies on.
            ids_.push_back(ids[i]);
          }
        });
  }
  // The short id shown on the line of `name` in `out`: a word at least 8 characters long that
  // begins `ids_[which]`.
  std::string shown_for(const std::string& out, const std::string& name, std::size_t which) {
    // Looks only at lines that contain the name and takes the first run of hex digits that is a
    // prefix of the expected id. Other hex-like words on the line are passed over; an empty string
    // means none was found.
    for (const std::string& line : lines_of(out)) {
      if (line.find(name) == std::string::npos) continue;
      static const std::regex word("[0-9a-f]{8,32}");
      for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
        if (ids_[which].rfind(it->str(), 0) == 0) return it->str();
      }
    }
    return {};
  }
  void expect_apart(const std::string& out) {
    const std::string first = shown_for(out, "Erster", 0);
    const std::string second = shown_for(out, "Zweiter", 1);
    // An empty string is a prefix of every id, so a missing short id has to stop here rather than
    // fail below with a misleading message.
    ASSERT_FALSE(first.empty()) << out;
    ASSERT_FALSE(second.empty()) << out;
    // "01234567" would begin both ids and fail here; "012345678" begins only the first and passes.
    EXPECT_NE(ids_[1].rfind(first, 0), 0u) << first << " names the other entry too\n" << out;
    EXPECT_NE(ids_[0].rfind(second, 0), 0u) << second << " names the other entry too\n" << out;
  }

  TempDir dir_;
  CheapVault vault_;
  std::vector<std::string> ids_;
};

TEST_F(CliShortIds, ListAndCheckTellThemApart) {
  const CliResult listed = run_cli({"list", vault_.vault, "--device-key-file", vault_.device_key});
  EXPECT_EQ(listed.status, 0) << listed.err;
  expect_apart(listed.out);
  const CliResult checked =
      run_cli({"check", vault_.vault, "--device-key-file", vault_.device_key});
  // Status 0 also confirms that the phrases sealed again under the new ids open.
  EXPECT_EQ(checked.status, 0) << checked.err;
  expect_apart(checked.out);
}

TEST_F(CliShortIds, TheDuplicateQuestionTellsThemApart) {
  PtySession tool({"add", vault_.vault, "--name", "Dritter", "--chain", "bitcoin",
                   "--device-key-file", vault_.device_key});
  ASSERT_TRUE(tool.wait_for("Recovery-Phrase")) << tool.output();
  tool.type(std::string(kEnglish12) + "\n");
  ASSERT_TRUE(tool.wait_for("[j/N] ")) << tool.output();
  // The question can be broken across lines at 80 columns, so it is joined to one line before
  // names and ids are looked for.
  std::string question =
      unwrapped(tool.output().substr(tool.output().find("Diese Recovery-Phrase")));
  // „Erster“ (…), „Zweiter“ (…) on one line, each short id on the line of its name
  const std::size_t second = question.find("„Zweiter“");
  ASSERT_NE(second, std::string::npos) << question;
  question.insert(second, "\n");
  expect_apart(question);
  tool.type("n\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
}

// On a terminal a refusal that needs no secret comes before the first prompt.
TEST(CliQuestions, NothingIsAskedBeforeTheChecksThatNeedNoSecret) {
  const TempDir dir;
  const CheapVault vault = make_cheap_vault(dir, {{"Ledger", std::string(kEnglish12)}});
  // Each case fails on its arguments alone: a name of 81 characters, a blank chain, an id that is
  // not hex, a word number above 24, an id longer than a full one. No password or key file is
  // given, so a tool that went on to open the vault would have to prompt.
  const std::vector<std::string> cases[] = {
      {"add", vault.vault, "--name", std::string(81, 'n'), "--chain", "bitcoin"},
      {"add", vault.vault, "--name", "n", "--chain", "  "},
      {"reveal", vault.vault, "zz", "--word", "1"},
      {"reveal", vault.vault, vault.ids[0], "--word", "25"},
      {"delete", vault.vault, vault.ids[0] + "ab"},
  };
  for (const std::vector<std::string>& args : cases) {
    PtySession tool(args, false, std::nullopt, 80, 24);
    // Arguments refused up front end with 2, unlike the 1 for a duplicate phrase, which is noticed
    // only once the vault is open.
    EXPECT_EQ(tool.wait_exit(), 2) << tool.output();
    for (const char* prompt : {"Recovery-Phrase", "Masterpasswort", "Recovery-Key:", "[j/N]"}) {
      EXPECT_EQ(tool.output().find(prompt), std::string::npos) << args[0] << ":\n" << tool.output();
    }
  }
}

TEST(CliQuestions, DeleteTakesAnEnglishYes) {
  const TempDir dir;
  const CheapVault vault = make_cheap_vault(dir, {{"Weg", std::string(kEnglish12)}});
  // With the device key file given, the confirmation is the only question left to answer.
  PtySession tool({"delete", vault.vault, vault.ids[0], "--device-key-file", vault.device_key});
  ASSERT_TRUE(tool.wait_for("löschen? [j/N] ")) << tool.output();
  tool.type("y\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_NE(tool.output().find("Eintrag gelöscht"), std::string::npos) << tool.output();
}

class CliFits : public ::testing::Test {
 protected:
  void SetUp() override {
    // An 80-character name, and one of 40 wide characters (two cells each).
    std::string wide;
    // The three bytes are one character two cells wide, so the name has 40 characters, 120 bytes
    // and 80 cells. Code that measures bytes or characters instead of cells gets this entry wrong.
    for (int i = 0; i < 40; ++i) wide += "\xe5\xae\x9d";
    vault_ = make_cheap_vault(dir_, {{std::string(80, 'N'), std::string(kEnglish12)},
                                     {wide, std::string(kOtherEnglish12)}});
  }
  TempDir dir_;
  CheapVault vault_;
};

TEST_F(CliFits, ListAndCheckFitTheTerminalWithShortIdsAndLongOnesOnRequest) {
  for (const char* command : {"list", "check"}) {
    // At 80 columns a name alone fills the line and has to give way to the other columns. At 100 a
    // name and an 8-character id could fit, but a name and a full 32-character id could not.
    for (const unsigned short columns : {80, 100}) {
      PtySession tool({command, vault_.vault, "--device-key-file", vault_.device_key}, false,
                      std::nullopt, columns);
      ASSERT_EQ(tool.wait_exit(), 0) << tool.output();
      for (const std::string& line : lines_of(tool.output())) {
        // A pseudo-terminal puts no line feed into the output when a line is too wide, so an
        // overlong line arrives here in one piece and is caught.
        EXPECT_LE(cli::display_width(line), columns) << command << ": " << line;
      }
      for (const std::string& id : vault_.ids) {
        EXPECT_NE(tool.output().find(id.substr(0, 8)), std::string::npos) << tool.output();
        // The first 8 characters must appear but the whole id must not, as --long was not given.
        EXPECT_EQ(tool.output().find(id), std::string::npos)
            << command << ": full id at " << columns;
      }
    }
  }
  // --long: the whole ids; into a pipe: nothing cut.
  const CliResult piped =
      run_cli({"list", vault_.vault, "--long", "--device-key-file", vault_.device_key});
  // Through a pipe there is no terminal width to fit, so the 80-character name must come out whole
  // beside the full id.
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find(std::string(80, 'N')), std::string::npos) << piped.out;
  for (const std::string& id : vault_.ids) EXPECT_NE(piped.out.find(id), std::string::npos);
}

TEST(CliHelp, HelpFitsEightyColumnsNamesEveryJsonMemberAndNeverTheReadme) {
  std::vector<std::vector<std::string>> helps{{"--help"}};
  for (const cli::Command& command : cli::command_table()) {
    std::vector<std::string> args;
    // Splits a command name of several words into separate arguments, so "key new" is run as key,
    // new, --help. After the last word start is size() + 1, which ends the loop.
    for (std::size_t start = 0; start <= command.name.size();) {
      const std::size_t end = std::min(command.name.find(' ', start), command.name.size());
      args.emplace_back(command.name.substr(start, end - start));
      start = end + 1;
    }
    args.emplace_back("--help");
    helps.push_back(args);
  }
  std::string all;
  for (const std::vector<std::string>& args : helps) {
    const CliResult help = run_cli(args);
    EXPECT_EQ(help.status, 0) << args[0];
    for (const std::string& line : lines_of(help.out)) {
      EXPECT_LE(cli::display_width(line), 80u) << args[0] << ": " << line;
    }
    EXPECT_EQ(help.out.find("README"), std::string::npos) << help.out;
    all += help.out;
  }
  EXPECT_NE(all.find("--version"), std::string::npos);

  // The members each --json document really has are named in that command's help.
  const TempDir dir;
  const CheapVault vault = make_cheap_vault(dir, {{"Ledger", std::string(kEnglish12)}});
  // Pairs a command that prints JSON with the help that has to name its members. Only validate
  // needs standard input, as it reads the phrase there.
  struct Case {
    std::vector<std::string> json;
    std::vector<std::string> help;
    std::string stdin_text;
  } cases[] = {
      {{"info", vault.vault, "--json"}, {"info", "--help"}, ""},
      {{"list", vault.vault, "--json", "--device-key-file", vault.device_key},
       {"list", "--help"},
       ""},
      {{"check", vault.vault, "--json", "--device-key-file", vault.device_key},
       {"check", "--help"},
       ""},
      {{"validate", "--json"}, {"validate", "--help"}, std::string(kEnglish12)},
  };
  // A quoted name counts only with a colon right after it, so string values in the document are
  // not taken for members.
  const std::regex member("\"([a-z_]+)\":");
  for (const Case& c : cases) {
    const CliResult json = run_cli(c.json, with_stdin(c.stdin_text));
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string help = run_cli(c.help).out;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), member);
         it != std::sregex_iterator(); ++it) {
      EXPECT_NE(help.find((*it)[1].str()), std::string::npos)
          << c.help[0] << " --help does not name " << (*it)[1].str();
    }
  }
}

// The key as the tool showed it, and the groups it asks for, from what reached the terminal.
std::string shown_key(const std::string& output) {
  // Takes 77 characters from the first "TBRK-". The result is shorter if the output stops early
  // and empty if no key was shown, so callers check the size before using it.
  const std::size_t at = output.find("TBRK-");
  return at == std::string::npos ? std::string() : output.substr(at, 77);
}

// Reads the number after "Gruppe " (7 characters). stoul stops at the first character that is no
// digit, so "3:" gives 3 and "12" gives 12. It throws if no digit has arrived yet, which is why
// callers first wait for the ": " behind the number. 0 means no question was found.
std::size_t asked_group(const std::string& output, std::size_t from) {
  const std::size_t at = output.find("Gruppe ", from);
  return at == std::string::npos ? 0 : std::stoul(output.substr(at + 7, 2));
}

// Groups count from 1 and take 5 characters each with their separator, after the 5 of "TBRK-":
// group 1 starts at 5, group 3 at 5 + 2 × 5 = 15. Group 0 would wrap round to position 0 and
// return "TBRK", so callers must rule it out.
std::string group_of(const std::string& key, std::size_t group) {
  return key.substr(5 + (group - 1) * 5, 4);
}

class CliNewKey : public ::testing::Test {
 protected:
  void SetUp() override { write_bytes(password_, std::string(kPassword) + "\n"); }
  TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  const std::string password_ = dir_.file("pw.txt");
};

TEST_F(CliNewKey, InEightyByTwentyFourTheKeyAndTheQuestionAreOnTheScreen) {
  const std::string target = dir_.file("neu.tbx");
  PtySession tool({"create", target, "--new-key", "--password-file", password_}, false,
                  std::nullopt, 80, 24);
  // Two waits, so that the output holds the whole prompt with its number and not just the word
  // before it.
  ASSERT_TRUE(tool.wait_for("Gruppe ")) << tool.output();
  ASSERT_TRUE(tool.wait_for(": ")) << tool.output();
  const std::string key = shown_key(tool.output());
  ASSERT_EQ(key.size(), 77u) << tool.output();
  // output() keeps everything ever written, while the replayed screen holds only what has not
  // scrolled away, which is what the person can still copy down.
  const std::vector<std::string> screen = screen_after(tool.output(), 80, 24);
  std::string on_screen;
  for (const std::string& row : screen) on_screen += row + "\n";
  // The rows are joined with line feeds, so the key is found only if it stands unbroken on one
  // row.
  EXPECT_NE(on_screen.find(key), std::string::npos) << on_screen;
  EXPECT_NE(on_screen.find("Recovery-Key aufgeschrieben?"), std::string::npos) << on_screen;
  // The QR code too, in half blocks with a narrower quiet zone.
  EXPECT_NE(tool.output().find("\xe2\x96\x80"), std::string::npos) << on_screen;
  EXPECT_EQ(on_screen.find("QR-Code weggelassen"), std::string::npos) << on_screen;
  EXPECT_FALSE(std::filesystem::exists(target)) << "written before the key was confirmed";

  // The search starts at the question, past any earlier mention of a group. If the question is
  // missing, asked_group returns 0 and the ASSERT stops the test before group_of is called.
  const std::size_t first = asked_group(tool.output(), tool.output().find("aufgeschrieben?"));
  ASSERT_GE(first, 1u);
  tool.type(group_of(key, first) + "\n");
  ASSERT_TRUE(tool.wait_for("Gruppe ")) << tool.output();
  ASSERT_TRUE(tool.wait_for(": ")) << tool.output();
  // The output now holds both prompts, so the last one is taken.
  const std::size_t second = asked_group(tool.output(), tool.output().rfind("Gruppe "));
  EXPECT_NE(second, first);
  // Typed in small letters, with a space: still the group.
  std::string lower = group_of(key, second);
  // tolower is defined only for unsigned char values and EOF, hence the inner cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  tool.type(" " + lower + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  // Opening the new vault with the key read off the terminal shows that the displayed key is the
  // one the vault was made with.
  write_bytes(dir_.file("key.txt"), key + "\n");
  EXPECT_EQ(run_cli({"list", target, "--password-file", password_, "--recovery-key-file",
                     dir_.file("key.txt")})
                .status,
            0);
}

TEST_F(CliNewKey, OnALargerTerminalTheQrComesFirstAndTheKeyLast) {
  const std::string target = dir_.file("neu.tbx");
  PtySession tool({"create", target, "--new-key", "--password-file", password_}, false,
                  std::nullopt, 100, 40);
  ASSERT_TRUE(tool.wait_for("Gruppe ")) << tool.output();
  ASSERT_TRUE(tool.wait_for(": ")) << tool.output();
  const std::string& out = tool.output();
  ASSERT_NE(out.find("\xe2\x96\x80"), std::string::npos) << "no QR code drawn:\n" << out;
  // Compares the first position of each, so the drawing begins above the key. What is printed last
  // stays visible when the screen scrolls.
  EXPECT_LT(out.find("\xe2\x96\x80"), out.find("TBRK-"));
  std::string on_screen;
  for (const std::string& row : screen_after(out, 100, 40)) on_screen += row + "\n";
  EXPECT_NE(on_screen.find(shown_key(out)), std::string::npos) << on_screen;
  EXPECT_NE(on_screen.find("Recovery-Key aufgeschrieben?"), std::string::npos) << on_screen;
}

TEST_F(CliNewKey, KeyNewOnATerminalEndsWithTheKeyOnTheScreen) {
  // 20 rows are too few for both code and key, 24 are just enough and 40 leave room; the key must
  // be on the screen in all three.
  for (const unsigned short rows : {20, 24, 40}) {
    PtySession tool({"key", "new"}, false, std::nullopt, 80, rows);
    ASSERT_EQ(tool.wait_exit(), 0) << tool.output();
    const std::string key = shown_key(tool.output());
    ASSERT_EQ(key.size(), 77u) << tool.output();
    std::string on_screen;
    for (const std::string& row : screen_after(tool.output(), 80, rows)) on_screen += row + "\n";
    EXPECT_NE(on_screen.find(key), std::string::npos) << rows << " rows:\n" << on_screen;
    EXPECT_EQ(tool.output().find("\xe2\x96\x80") != std::string::npos, rows >= 24)
        << "the QR code is drawn only where it fits with the key";
  }
}

TEST_F(CliNewKey, AGroupTypedWrongThreeTimesMakesNoVault) {
  const std::string target = dir_.file("neu.tbx");
  PtySession tool({"create", target, "--new-key", "--no-qr", "--password-file", password_});
  // Each round waits for a fresh prompt, so all three wrong answers are really asked for. After
  // the third the tool has to end by itself with status 1.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(tool.wait_for("Gruppe ")) << tool.output();
    ASSERT_TRUE(tool.wait_for(": ")) << tool.output();
    tool.type("ZZZZ\n");  // Z is in the alphabet, but four of them make no group of a real key
  }
  EXPECT_EQ(tool.wait_exit(), 1) << tool.output();
  // The message can be broken at the terminal's 80 columns, so the breaks are undone before it is
  // searched.
  EXPECT_NE(unwrapped(tool.output())
                .find("Kein Vault erstellt: der Recovery-Key wurde nicht richtig "
                      "wiedergegeben"),
            std::string::npos)
      << tool.output();
  EXPECT_FALSE(std::filesystem::exists(target));
  // Only the password file may be left, so a temporary file of the abandoned vault would fail the
  // test too.
  EXPECT_EQ(dir_.list(), std::vector<std::string>{"pw.txt"});
}

}  // namespace
}  // namespace tindlebox::testing
