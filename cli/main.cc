// tindlebox: the vault on the desktop, on the same core as the app. main hardens the process,
// finds the subcommand in the command table, parses its arguments, shows help or runs it, and
// turns what ends it into the exit status (failure.h): the message on standard error, with the
// command's short usage for a usage error.
#include <unistd.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/process.h"
#include "cli/texts.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"

#if TB_TEST_SEAM
#include "cli/write_seam.h"
#endif

namespace tindlebox::cli {
namespace {

void report_usage(const Command* command, std::string_view message) {
  print_error_text("tindlebox: " + std::string(message) + "\n");
  print_error_text(command == nullptr ? std::string(text::kToolUsage) : usage_of(*command));
  print_error_text(text::see_help(command == nullptr ? std::string_view() : command->name));
}

void print_version() { print("tindlebox " + std::string(methods::core_version()) + "\n"); }

int dispatch(const Command*& command, std::span<const std::string_view> args) {
  if (!args.empty()) {
    const std::string_view first = args[0];
    if (first == "help" && args.size() > 1) {
      // "tindlebox help add" is "tindlebox add --help".
      std::vector<std::string_view> asked(args.begin() + 1, args.end());
      asked.emplace_back("--help");
      return dispatch(command, asked);
    }
    if (first == "--help" || first == "-h" || first == "help") {
      print_text(overview(text_columns(STDOUT_FILENO)));
      return kExitSuccess;
    }
    if (first == "--version") {
      print_version();
      return kExitSuccess;
    }
  }
  std::size_t words = 0;
  const Command& found = find_command(args, words, command);
  command = &found;
  const Arguments parsed = parse_arguments(rules_of(found), args.subspan(words));
  if (parsed.help()) {
    print_text(help_of(found, text_columns(STDOUT_FILENO)));
    return kExitSuccess;
  }
  if (parsed.version()) {
    print_version();
    return kExitSuccess;
  }
  return found.run(parsed);
}

int run(std::span<const std::string_view> args) {
  const Command* command = nullptr;
  try {
    return dispatch(command, args);
  } catch (const UsageError& error) {
    report_usage(command, error.what());
    return kExitUsage;
  } catch (const Failure& error) {
    print_error_text("tindlebox: " + std::string(error.what()) + "\n");
    if (!error.hint().empty())
      print_error_text(std::string(text::kHintPrefix) + error.hint() + "\n");
    return error.status();
  } catch (const std::bad_alloc&) {
    print_error("tindlebox: " + std::string(text::kOutOfMemory) + "\n");
    return kExitFailure;
  }
}

}  // namespace
}  // namespace tindlebox::cli

int main(int argc, char** argv) {
  using namespace tindlebox::cli;
  harden_process();
#if TB_TEST_SEAM
  write_seam::set_faults_from_environment();
#endif
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const int status = run(args);
  // A signal that came after a change was renamed into place ends nothing early: the outcome
  // is out, and the status is the command's.
  (void)end_held_signals();
  return status;
}
