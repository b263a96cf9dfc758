/*
 * Joins the usage and help texts of a command with a line feed and prints them.
 */
#include <string>

#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"

namespace tindlebox::cli {

int show_help(std::string_view command) {
  print(std::string(text::usage(command)) + "\n" + std::string(text::help(command)));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
