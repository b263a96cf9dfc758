// The prompts on a real pseudo-terminal: echo is off in the terminal itself while a secret is
// asked for (not merely hidden by the tool), nothing typed comes back, and the settings are
// restored when the tool ends, also when Ctrl-C or SIGTERM ends it in the middle of a prompt.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

// What the tool writes to clear a shown word: from its first row to the end of the screen.
constexpr std::string_view kClearLine = "\033[J";

// GoogleTest builds a new fixture for each test, so a test that deletes an entry or breaks off a
// command cannot disturb another. dir_ holds the files that the paths in vault_ name, so it has to
// live as long as a tool is using them.
class CliTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // One entry is enough: the tests take ids[0] as its id and look for its name in the output as
    // the sign that the vault was opened.
    vault_ = make_cheap_vault(dir_, {{"Ledger alt", std::string(kEnglish12)}});
  }
  TempDir dir_;
  CheapVault vault_;
};

TEST_F(CliTerminal, SecretsAreReadWithEchoOffAndTheTerminalIsRestored) {
  PtySession tool({"list", vault_.vault});
  // The echo check at the end means something only if echo was on before the tool started, so this
  // is asserted first.
  ASSERT_TRUE(tool.settings_at_start().c_lflag & ECHO);
  ASSERT_TRUE(tool.wait_for("Masterpasswort: ")) << tool.output();
  // The prompt is waited for first, so that the check falls inside the prompt and not in the time
  // before the tool has changed the terminal.
  EXPECT_FALSE(tool.echo_on());
  tool.type(std::string(kPassword) + "\n");
  ASSERT_TRUE(tool.wait_for("Recovery-Key: ")) << tool.output();
  EXPECT_FALSE(tool.echo_on());
  tool.type(vault_.recovery_key_text + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_TRUE(tool.echo_on());
  EXPECT_NE(tool.output().find("Ledger alt"), std::string::npos) << tool.output();
  // Standard error is the terminal: the progress line was drawn while Argon2id ran.
  EXPECT_NE(tool.output().find("Schlüssel wird abgeleitet (Argon2id)"), std::string::npos);
  EXPECT_EQ(tool.output().find(kPassword), std::string::npos) << tool.output();
  // A stretch of 20 characters from offset 5 is looked for instead of the whole key, so an echo of
  // just part of it that covers this stretch fails as well.
  EXPECT_EQ(tool.output().find(vault_.recovery_key_text.substr(5, 20)), std::string::npos);
}

TEST_F(CliTerminal, InterruptDuringAPromptRestoresTheTerminal) {
  // The third case gives the password by file, so that the first prompt it meets is the one for
  // the recovery key.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string prompt;
    bool ctrl_c;  // otherwise SIGTERM from outside
  } cases[] = {
      {"Ctrl-C at the password", {"list", vault_.vault}, "Masterpasswort: ", true},
      {"Ctrl-C at the phrase",
       {"add", vault_.vault, "--name", "n", "--chain", "c"},
       "Recovery-Phrase (wird nicht angezeigt): ",
       true},
      {"SIGTERM at the recovery key",
       {"list", vault_.vault, "--password-file", vault_.password},
       "Recovery-Key: ",
       false},
  };
  for (const Case& c : cases) {
    // Each case ends its tool, so each needs a session of its own.
    PtySession tool(c.args);
    ASSERT_TRUE(tool.wait_for(c.prompt)) << c.what << "\n" << tool.output();
    ASSERT_FALSE(tool.echo_on()) << c.what;
    // No line feed follows: the prompt is still reading an unfinished line when the signal comes.
    tool.type("halb getipp");
    if (c.ctrl_c) {
      // Byte 3 is the usual interrupt character. The terminal turns it into SIGINT as long as
      // signal characters are on, so a prompt has to switch off echo without losing this.
      tool.type("\x03");
    } else {
      tool.terminate();
    }
    // The status follows the shell's rule of 128 plus the signal number: 128 + 2 = 130 for SIGINT,
    // 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(tool.wait_exit(), 128 + (c.ctrl_c ? SIGINT : SIGTERM)) << c.what;
    EXPECT_TRUE(tool.echo_on()) << c.what;
    EXPECT_EQ(tool.output().find("halb"), std::string::npos) << c.what;
  }
}

// A signal that is ignored when a program starts stays ignored across exec unless the program sets
// it otherwise. The tool has to respect that: Ctrl-C must neither end it nor spoil the password
// typed afterwards, which exit status 0 proves.
TEST_F(CliTerminal, AnInterruptTheCallerIgnoresStaysIgnored) {
  PtySession tool({"list", vault_.vault, "--recovery-key-file", vault_.recovery_key},
                  /*ignore_interrupt=*/true);
  ASSERT_TRUE(tool.wait_for("Masterpasswort: ")) << tool.output();
  tool.type("\x03");
  // Nothing is expected to appear, so there is no text to wait for; the pause gives a tool that
  // wrongly reacts the time to end and switch echo back on.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(tool.echo_on());  // still at the prompt
  tool.type(std::string(kPassword) + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_TRUE(tool.echo_on());
}

TEST_F(CliTerminal, RevealShowsOneWordAtATimeAndClearsItsLine) {
  // The first four characters of the id are enough to name the entry here, as the vault holds no
  // other. The device key by file leaves no secret to ask for, so the first thing awaited is a
  // word.
  PtySession tool(
      {"reveal", vault_.vault, vault_.ids[0].substr(0, 4), "--device-key-file", vault_.device_key});
  const std::vector<std::string> words{"abandon", "abandon", "abandon", "abandon",
                                       "abandon", "abandon", "abandon", "abandon",
                                       "abandon", "abandon", "abandon", "about"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The number has to be part of the text, because eleven of the words are alike: i = 0 gives
    // "Wort 1 von 12: abandon", i = 11 gives "Wort 12 von 12: about".
    const std::string shown = "Wort " + std::to_string(i + 1) + " von 12: " + words[i];
    ASSERT_TRUE(tool.wait_for(shown)) << tool.output();
    EXPECT_FALSE(tool.echo_on());
    if (i == 0) {
      // Nothing more until Enter.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // This wait is meant to run out. Its 100 ms come on top of the 200 ms above, and false means
      // that the second word was held back.
      EXPECT_FALSE(tool.wait_for("Wort 2", std::chrono::milliseconds(100)));
    }
    tool.type("\n");
    ASSERT_TRUE(tool.wait_for(std::string(kClearLine))) << "line " << i << " not cleared";
  }
  ASSERT_TRUE(tool.wait_for("Alle 12 Wörter wurden gezeigt.")) << tool.output();
  EXPECT_EQ(tool.wait_exit(), 0);
  EXPECT_TRUE(tool.echo_on());
}

TEST_F(CliTerminal, CtrlCWhileAWordIsShownClearsItAndRestoresTheTerminal) {
  PtySession tool({"reveal", vault_.vault, vault_.ids[0], "--device-key-file", vault_.device_key});
  ASSERT_TRUE(tool.wait_for("Wort 1 von 12: abandon")) << tool.output();
  ASSERT_FALSE(tool.echo_on());
  tool.type("\x03");
  EXPECT_EQ(tool.wait_exit(), 128 + SIGINT);
  EXPECT_TRUE(tool.echo_on());
  const std::string& out = tool.output();
  // The search for the clearing sequence starts at the word, so one written before the word does
  // not count. If the word were missing, the start would be npos and the search would fail too.
  EXPECT_NE(out.find(kClearLine, out.find("Wort 1 von 12: abandon")), std::string::npos) << out;
}

// Three tries are used up in turn: "kurz" has 4 bytes where 12 are needed, then the repetition
// differs by "!", then by "?". A password that is too short therefore counts as a try just like a
// mismatch.
TEST_F(CliTerminal, CreateChecksThePasswordAtOnceAndAsksAgainAfterAMismatch) {
  const std::string target = dir_.file("neu.tbx");
  PtySession tool({"create", target, "--recovery-key-file", vault_.recovery_key});
  ASSERT_TRUE(tool.wait_for("Neues Masterpasswort: ")) << tool.output();
  EXPECT_FALSE(tool.echo_on());
  // Too short: told before the second prompt, and asked again.
  tool.type("kurz\n");
  // The terminal turns the tool's line feed into \r\n on output, so the expected text has both.
  // Message and new prompt are matched as one piece, which shows that no repetition was asked for
  // in between.
  ASSERT_TRUE(
      tool.wait_for("Das Masterpasswort muss 12 bis 1024 Bytes lang sein; bitte noch "
                    "einmal.\r\nNeues Masterpasswort: "))
      << tool.output();
  tool.type(std::string(kPassword) + "\n");
  ASSERT_TRUE(tool.wait_for("Masterpasswort wiederholen: ")) << tool.output();
  EXPECT_FALSE(tool.echo_on());
  tool.type(std::string(kPassword) + "!\n");
  // A mismatch asks again; the third failed try ends the command.
  ASSERT_TRUE(tool.wait_for("Die Passwörter stimmen nicht überein; bitte noch einmal."))
      << tool.output();
  ASSERT_TRUE(tool.wait_for("Neues Masterpasswort: ")) << tool.output();
  tool.type(std::string(kPassword) + "\n");
  ASSERT_TRUE(tool.wait_for("Masterpasswort wiederholen: ")) << tool.output();
  tool.type(std::string(kPassword) + "?\n");
  EXPECT_EQ(tool.wait_exit(), 1);
  EXPECT_NE(tool.output().find("Die Passwörter stimmen nicht überein"), std::string::npos);
  EXPECT_TRUE(tool.echo_on());
  // A create that fails must leave nothing behind under the target name.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CliTerminal, RevealOnANarrowTerminalLeavesNoWordOnTheScreen) {
  // 30 columns: "Wort 1 von 12: abandon   (Enter: weiter)" takes two rows, a Japanese word
  // (two cells a character) may take three.
  const TempDir dir;
  const CheapVault both = make_cheap_vault(
      dir, {{"Ledger alt", std::string(kEnglish12)}, {"Reserve", std::string(kJapanese12)}});
  for (const std::string& id : both.ids) {
    for (const unsigned short columns : {30, 12}) {
      PtySession tool({"reveal", both.vault, id, "--device-key-file", both.device_key}, false,
                      std::nullopt, columns);
      for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(tool.wait_for("von 12: ")) << tool.output();
        // The closing hint is the end of the line, so once it has arrived the whole word is drawn
        // and the screen can be judged.
        ASSERT_TRUE(tool.wait_for("weiter)")) << tool.output();
        std::size_t shown = 0;
        // The output still holds each word ever shown; only the screen that results from it tells
        // whether the earlier ones are gone.
        for (const std::string& row : screen_after(tool.output(), columns)) {
          if (row.find("12:") != std::string::npos) ++shown;
        }
        // At most one, not exactly one: the wrap may split the text that is counted. At 12 columns
        // the first row is "Wort 1 von 1" and the next starts with "2:", so nothing is counted,
        // while "Wort 10 von " leaves "12:" whole on the second row.
        EXPECT_LE(shown, 1u) << "an earlier word is still on the screen at " << columns;
        tool.type("\n");
      }
      ASSERT_TRUE(tool.wait_for("gezeigt.")) << tool.output();
      EXPECT_EQ(tool.wait_exit(), 0);
      const std::vector<std::string> screen = screen_after(tool.output(), columns);
      std::string all;
      for (const std::string& row : screen) all += row + "\n";
      // Rows are joined with line feeds, so a word split over two rows is not found whole;
      // "bandon" finds one whose first letter stayed on the row above.
      for (const std::string_view left :
           {"abandon", "about", "bandon", "von 12", "weiter", "\xe3\x81\x82", "\xe3\x81\x8a"}) {
        EXPECT_EQ(all.find(left), std::string::npos) << left << " left at " << columns << ":\n"
                                                     << all;
      }
    }
  }
}

// The second pasted line is the correct recovery key, so a tool that took it would go on and list
// the entries. The key has to be typed again at its own prompt, which also shows that the prompt
// still works after the rest was thrown away.
TEST_F(CliTerminal, ALatePasteAfterAHiddenLineIsDiscardedAndTold) {
  PtySession tool({"list", vault_.vault});
  ASSERT_TRUE(tool.wait_for("Masterpasswort: ")) << tool.output();
  // A pasted block: the password, then a line that must not become the recovery key.
  tool.type(std::string(kPassword) + "\n" + vault_.recovery_key_text + "\nrm -rf ~\n");
  ASSERT_TRUE(tool.wait_for("Nach der Eingabe kam noch weiterer Text; er wurde verworfen."))
      << tool.output();
  ASSERT_TRUE(tool.wait_for("Recovery-Key: ")) << tool.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(tool.wait_for("Recovery-Key: ", std::chrono::milliseconds(0)) ||
              tool.output().find("Einträge") == std::string::npos)
      << "the pasted line was taken as the recovery key";
  tool.type(vault_.recovery_key_text + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_NE(tool.output().find("Ledger alt"), std::string::npos) << tool.output();
  EXPECT_TRUE(tool.echo_on());
}

TEST_F(CliTerminal, DeleteAsksForConfirmation) {
  const std::vector<std::uint8_t> before = read_bytes(vault_.vault);
  {
    PtySession tool(
        {"delete", vault_.vault, vault_.ids[0], "--device-key-file", vault_.device_key});
    ASSERT_TRUE(tool.wait_for("Eintrag „Ledger alt“ (" + vault_.ids[0] + ") löschen? [j/N] "))
        << tool.output();
    tool.type("n\n");
    EXPECT_EQ(tool.wait_exit(), 1);
    EXPECT_NE(tool.output().find("Nicht gelöscht"), std::string::npos);
    EXPECT_EQ(read_bytes(vault_.vault), before);
  }
  // The refused deletion left the file as it was, so the same id is still there to be deleted.
  PtySession tool({"delete", vault_.vault, vault_.ids[0], "--device-key-file", vault_.device_key});
  ASSERT_TRUE(tool.wait_for("löschen? [j/N] ")) << tool.output();
  tool.type("j\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_NE(read_bytes(vault_.vault), before);
}

}  // namespace
}  // namespace tindlebox::testing
