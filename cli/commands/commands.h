// The subcommands and the one table that describes them: name, positionals, usage, help, options
// and the function that runs it. main parses the arguments, shows help and dispatches from this
// table alone; a command that opens a vault gets the unlock options from its row's flag. Each
// run function prints its result and returns the exit status; usage errors and failures are
// thrown (see failure.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace tindlebox::cli {

struct Command {
  std::string_view name;  // one word, or two for a group ("key new")
  std::vector<std::string_view> positionals;
  std::string_view usage_options;  // after the positionals in the usage line
  std::string_view summary;        // its line in the overview
  std::string_view description;    // the help before the options
  std::vector<OptionRule> options;
  bool opens_vault = false;  // takes --password-file, --recovery-key-file, --device-key-file
  int (*run)(const Arguments&) = nullptr;
};

std::span<const Command> command_table();

// The row `args` begin with, and in `words` how many arguments its name took. A UsageError for
// an unknown command; `group` is then the row whose usage fits best (or nullptr).
const Command& find_command(std::span<const std::string_view> args, std::size_t& words,
                            const Command*& group);

// The options and positionals the command's arguments are parsed against.
CommandRules rules_of(const Command& command);
std::string usage_of(const Command& command);
// The help of one command and the tool's overview, broken to fit `width` columns.
std::string help_of(const Command& command, std::size_t width = 80);
std::string overview(std::size_t width = 80);
// A command's description as one paragraph broken to fit `width` columns.
std::string reflowed(std::string_view description, std::size_t width = 80);
// Every option a command takes, the unlock options of a command that opens a vault included.
std::vector<OptionRule> options_of(const Command& command);

int run_key_new(const Arguments& args);
int run_create(const Arguments& args);
int run_info(const Arguments& args);
int run_list(const Arguments& args);
int run_check(const Arguments& args);
int run_add(const Arguments& args);
int run_reveal(const Arguments& args);
int run_delete(const Arguments& args);
int run_validate(const Arguments& args);
int run_completion(const Arguments& args);
int run_device_key_export(const Arguments& args);

}  // namespace tindlebox::cli
