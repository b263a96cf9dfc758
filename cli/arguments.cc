/*
 * Turns one subcommand's argument list into an Arguments object, checked against that command's
 * CommandRules, in two passes. The first looks just for help and version requests, so these work
 * even on a line that is otherwise invalid. The second sorts the arguments into flags, values and
 * positionals, and the number of positionals is checked last.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "cli/failure.h"
#include "cli/texts.h"

namespace tindlebox::cli {
namespace {

const OptionRule* find_option(const CommandRules& command, std::string_view name) {
  const auto it = std::find_if(command.options.begin(), command.options.end(),
                               [&](const OptionRule& option) { return option.name == name; });
  return it == command.options.end() ? nullptr : &*it;
}

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

std::optional<std::string> Arguments::value(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Arguments parse_arguments(const CommandRules& command, std::span<const std::string_view> args) {
  Arguments out;
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (is_help(arg)) {
      out.help_ = true;
      return out;
    }
    // Only noted, not returned, because a later "--help" must still win.
    if (arg == "--version") out.version_ = true;
  }
  if (out.version_) return out;

  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    // An empty argument and a lone "-" are too short to be options and count as positionals.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      out.positionals_.emplace_back(arg);
      continue;
    }
    if (arg.substr(0, 2) != "--") throw UsageError(text::unknown_option(arg));

    std::string_view name = arg.substr(2);
    std::optional<std::string_view> inline_value;
    // Only the first '=' splits: "--name=a=b" gives the value "a=b", and "--name=" an empty value
    // that still counts as given.
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      inline_value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionRule* option = find_option(command, name);
    if (option == nullptr) {
      if (text::is_secret_option(name)) throw UsageError(text::secret_option(name));
      throw UsageError(text::unknown_option(arg));
    }
    const std::string key(name);
    if (out.flags_.count(key) != 0 || out.values_.count(key) != 0) {
      throw UsageError(text::repeated_option(name));
    }
    if (!option->takes_value) {
      if (inline_value) throw UsageError(text::flag_with_value(name));
      out.flags_.insert(key);
      continue;
    }
    if (inline_value) {
      out.values_.emplace(key, std::string(*inline_value));
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even "--", and the increment keeps the
      // loop from reading it again.
      out.values_.emplace(key, std::string(args[++i]));
    } else {
      throw UsageError(text::missing_value(name));
    }
  }

  if (out.positionals_.size() < command.positionals.size()) {
    // The number given is also the index of the first one missing: with one of two given, index 1
    // names the second.
    throw UsageError(text::missing_positional(command.positionals[out.positionals_.size()]));
  }
  if (out.positionals_.size() > command.positionals.size()) {
    throw UsageError(text::extra_positional(out.positionals_[command.positionals.size()]));
  }
  return out;
}

}  // namespace tindlebox::cli
