// tindlebox: the vault on the desktop, on the same core as the app. main hardens the process,
// finds the subcommand, runs it, and turns what ends it into the exit status (failure.h): the
// message on standard error, with the command's short usage for a usage error.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/process.h"
#include "cli/texts.h"
#include "native/methods.h"

#if TB_TEST_SEAM
#include "cli/write_seam.h"
#endif

namespace tindlebox::cli {
namespace {

struct Command {
  std::string_view name;
  int (*run)(CommandArgs);
};

constexpr Command kCommands[] = {
    {"create", run_create}, {"info", run_info},     {"list", run_list},         {"add", run_add},
    {"reveal", run_reveal}, {"delete", run_delete}, {"validate", run_validate},
};

void report_usage(std::string_view command, std::string_view message) {
  print_error("tindlebox: " + std::string(message) + "\n");
  print_error(command.empty() ? std::string_view("Aufruf: tindlebox BEFEHL [ARGUMENTE]\n")
                              : text::usage(command));
  print_error(text::see_help(command));
}

int dispatch(std::string_view& command, CommandArgs args) {
  if (args.empty()) {
    throw UsageError("Kein Befehl angegeben");
  }
  const std::string_view first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    print(text::overview());
    return kExitSuccess;
  }
  if (first == "--version") {
    print("tindlebox " + std::string(methods::core_version()) + "\n");
    return kExitSuccess;
  }
  if (first == "key") {
    command = "key new";
    if (args.size() >= 2 && args[1] == "new") return run_key_new(args.subspan(2));
    if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) return show_help(command);
    throw UsageError(args.size() < 2 ? std::string("Unterbefehl fehlt")
                                     : std::string(text::kUnknownCommand) + " „key " +
                                           std::string(args[1]) + "“");
  }
  for (const Command& entry : kCommands) {
    if (entry.name == first) {
      command = entry.name;
      return entry.run(args.subspan(1));
    }
  }
  throw UsageError(std::string(text::kUnknownCommand) + " „" + std::string(first) + "“");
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
  std::string_view command;
  try {
    return dispatch(command, args);
  } catch (const UsageError& error) {
    report_usage(command, error.what());
    return kExitUsage;
  } catch (const Failure& error) {
    print_error("tindlebox: " + std::string(error.what()) + "\n");
    if (!error.hint().empty()) print_error(error.hint() + "\n");
    return error.status();
  } catch (const std::bad_alloc&) {
    print_error("tindlebox: Nicht genug Arbeitsspeicher\n");
    return kExitFailure;
  }
}
