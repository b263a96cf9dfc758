// The subcommands. Each takes the arguments after its name, prints its result and returns the
// exit status; usage errors and failures are thrown (see failure.h).
#pragma once

#include <span>
#include <string_view>

namespace tindlebox::cli {

using CommandArgs = std::span<const std::string_view>;

int run_key_new(CommandArgs args);
int run_create(CommandArgs args);
int run_info(CommandArgs args);
int run_list(CommandArgs args);
int run_add(CommandArgs args);
int run_reveal(CommandArgs args);
int run_delete(CommandArgs args);
int run_validate(CommandArgs args);

// Prints the help of `command` and returns success.
int show_help(std::string_view command);

}  // namespace tindlebox::cli
