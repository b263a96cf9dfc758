// The completion scripts and the manual page against the command table they are made from:
// every command and option appears in each, the bash script completes what a user types, the
// other two pass their shell's syntax check where that shell is installed, and groff reads the
// manual page without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cli/cli_runner.h"
#include "cli/commands/commands.h"

namespace tindlebox::testing {
namespace {

std::vector<std::string> words_of(std::string_view name) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find(' ', start), name.size());
    words.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// roff writes a hyphen as "\-".
std::string in_roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += "\\";
    out.push_back(c);
  }
  return out;
}

TEST(CliReference, EveryCommandAndOptionIsInEachScriptAndTheManualPage) {
  std::map<std::string, std::string> documents;
  for (const char* shell : {"bash", "zsh", "fish"}) {
    const CliResult script = run_cli({"completion", shell});
    ASSERT_EQ(script.status, 0) << shell << ": " << script.err;
    documents[shell] = script.out;
  }
  documents["man"] = file_text(TB_MANUAL_PAGE);
  ASSERT_NE(documents["man"].find(".TH TINDLEBOX 1"), std::string::npos) << documents["man"];
  for (const auto& document : documents) {
    const std::string& name = document.first;
    const std::string& text = document.second;
    const auto has = [&](std::string_view wanted) {
      return text.find(name == "man" ? in_roff(wanted) : std::string(wanted)) != std::string::npos;
    };
    for (const cli::Command& command : cli::command_table()) {
      for (const std::string& word : words_of(command.name)) {
        EXPECT_TRUE(has(word)) << name << " lacks the command word " << word;
      }
      for (const cli::OptionRule& option : cli::options_of(command)) {
        // fish names long options without their dashes.
        const std::string shown =
            name == "fish" ? "-l " + std::string(option.name) : "--" + std::string(option.name);
        EXPECT_TRUE(has(shown)) << name << " lacks " << shown << " of " << command.name;
      }
    }
    EXPECT_TRUE(has(name == "fish" ? "-l version" : "--version")) << name;
  }
}

// What the bash script offers for the words typed so far (the last one being completed).
std::string bash_offers(const std::string& script, const std::vector<std::string>& typed) {
  std::string words;
  for (const std::string& word : typed) words += " '" + word + "'";
  const std::string program = script + "\nCOMP_WORDS=(" + words +
                              ")\nCOMP_CWORD=" + std::to_string(typed.size() - 1) +
                              "\n_tindlebox\nfor w in \"${COMPREPLY[@]}\"; do echo \"$w\"; done\n";
  CliOptions options;
  options.stdin_text = program;
  const CliResult ran = run_program("/bin/bash", {"-s"}, options);
  return ran.out;
}

TEST(CliReference, TheBashScriptCompletesCommandsOptionsAndShells) {
  const std::string script = run_cli({"completion", "bash"}).out;
  struct Case {
    std::vector<std::string> typed;
    std::string offered;
  } cases[] = {
      {{"tindlebox", "ch"}, "check\n"},
      {{"tindlebox", "key", ""}, "new\n"},
      {{"tindlebox", "add", "v.tbx", "--al"}, "--allow-duplicate\n"},
      {{"tindlebox", "device-key", "export", "--device"}, "--device-key-file\n"},
      {{"tindlebox", "list", "--lo"}, "--long\n"},
      {{"tindlebox", "completion", "f"}, "fish\n"},
      {{"tindlebox", "add", "--name", ""}, ""},  // a name is not a file
      {{"tindlebox", "add", "v.tbx", "--chain", "eth"}, "ethereum\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bash_offers(script, c.typed), c.offered) << c.typed.back();
  }
}

TEST(CliReference, TheOtherScriptsAndTheManualPagePassTheirCheckers) {
  struct Checker {
    const char* program;
    std::vector<std::string> args;
    std::string input;
  } checkers[] = {
      {"/usr/bin/zsh", {"-n"}, run_cli({"completion", "zsh"}).out},
      {"/usr/bin/fish", {"--no-execute"}, run_cli({"completion", "fish"}).out},
      {"/usr/bin/groff", {"-k", "-t", "-man", "-Tutf8", "-z", "-ww", TB_MANUAL_PAGE}, ""},
  };
  std::size_t ran = 0;
  for (const Checker& checker : checkers) {
    if (!std::filesystem::exists(checker.program)) continue;
    ++ran;
    CliOptions options;
    options.stdin_text = checker.input;
    const CliResult checked = run_program(checker.program, checker.args, options);
    EXPECT_EQ(checked.status, 0) << checker.program << ": " << checked.err;
    EXPECT_EQ(checked.err, "") << checker.program;
  }
  if (ran == 0) GTEST_SKIP() << "neither zsh, fish nor groff is installed";
}

// As man shows it, at a narrow and a usual width: the sections people look for, the exit
// statuses one a line, and no word or identifier broken at a line end (groff marks such a
// break with U+2010); the page does not send the reader to itself.
TEST(CliReference, TheManualPageReadsAsManualPagesDo) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  for (const char* width : {"-rLL=60n", "-rLL=78n"}) {
    const CliResult shown = run_program(
        "/usr/bin/groff", {"-k", "-t", "-man", "-Tutf8", "-P-cbou", width, TB_MANUAL_PAGE});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string& page = shown.out;
    for (const char* section :
         {"\nBEZEICHNUNG\n", "\nÜBERSICHT\n", "\nBESCHREIBUNG\n", "\nBEFEHLE\n", "\nOPTIONEN\n",
          "\nEXIT-STATUS\n", "\nDATEIEN\n", "\nBEISPIELE\n", "\nSIEHE AUCH\n"}) {
      EXPECT_NE(page.find(section), std::string::npos) << width << " lacks" << section << page;
    }
    for (const char* status : {"\n       0   Erfolg\n", "\n       2   falscher Aufruf\n"}) {
      EXPECT_NE(page.find(status), std::string::npos) << width << page;
    }
    EXPECT_EQ(page.find("\xe2\x80\x90\n"), std::string::npos) << width << " hyphenates:\n" << page;
    EXPECT_EQ(page.find("tindlebox(1)"), std::string::npos) << width;
    EXPECT_NE(page.find("tindlebox add vault.tbx --name"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace tindlebox::testing
