/*
 * Prints the completion script for the shell named by the first positional, or throws a UsageError
 * when completion_script returns none.
 */
#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/reference.h"
#include "cli/texts.h"

namespace tindlebox::cli {

int run_completion(const Arguments& parsed) {
  const std::optional<std::string> script = completion_script(parsed.positional(0));
  if (!script) throw UsageError(text::unknown_shell(parsed.positional(0)));
  print(*script);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
