// Into a pipe or a file the key is the first line, for scripts; on a terminal it comes under its
// QR code, so that it is on the screen when the command ends.
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/key_display.h"
#include "cli/terminal.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_key_new(const Arguments& parsed) {
  const SecretText key = take(methods::generate_recovery_key());
  const bool with_qr = !parsed.flag("no-qr");
  if (const std::optional<std::size_t> columns = terminal_columns(STDOUT_FILENO)) {
    // One row stays for the shell's prompt after the command.
    show_recovery_key_on_screen(key, with_qr, terminal_rows(STDOUT_FILENO).value_or(24), *columns,
                                1);
  } else {
    show_recovery_key(key, with_qr);
  }
  return kExitSuccess;
}

}  // namespace tindlebox::cli
