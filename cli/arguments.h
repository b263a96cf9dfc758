// Command line parsing for one subcommand: options given as "--name VALUE", "--name=VALUE" or
// a bare "--flag", positional arguments in order, "--" ending the options. Nothing here takes
// a secret: options name files, and secrets are read from those files or from the terminal.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::cli {

// How one option is given: its name, whether a value follows, and its line in the help.
struct OptionRule {
  std::string_view name;  // without the leading "--"
  bool takes_value = false;
  std::string_view value_name = {};   // in the help, e.g. "PFAD"
  std::string_view help = {};         // its line in the command's help
  std::string_view suggestions = {};  // values the shells offer, space-separated (any is taken)
};

// What a command accepts: its options and, in order, its positionals.
struct CommandRules {
  std::vector<OptionRule> options;
  std::vector<std::string_view> positionals;  // their names in the usage, e.g. "FILE"
};

class Arguments {
 public:
  bool help() const { return help_; }
  bool version() const { return version_; }
  bool flag(std::string_view name) const { return flags_.count(std::string(name)) != 0; }
  std::optional<std::string> value(std::string_view name) const;
  const std::string& positional(std::size_t index) const { return positionals_.at(index); }

 private:
  friend Arguments parse_arguments(const CommandRules& command,
                                   std::span<const std::string_view> args);
  bool help_ = false;
  bool version_ = false;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

// The parsed arguments, or a UsageError naming the first problem: an unknown option, an option
// given twice, a missing value, a value given to a flag, too few or too many positionals.
// "--help" or "-h" anywhere (before "--") sets help(), and "--version" version(); either skips
// every other check (help wins over version).
Arguments parse_arguments(const CommandRules& command, std::span<const std::string_view> args);

}  // namespace tindlebox::cli
