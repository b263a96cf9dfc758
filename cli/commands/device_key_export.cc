// The device key file is the vault's 32-byte data key exactly as the app's export gives it, no
// line feed and no encoding, written like a new vault: never over an existing file, mode 0600.
// It opens the vault without password and recovery key, so it is as secret as both together.
#include <sys/stat.h>

#include "cli/arguments.h"
#include "cli/atomic_write.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_device_key_export(const Arguments& parsed) {
  const std::string& target = parsed.positional(1);
  check_unlock_options(parsed, parsed.positional(0));
  if (target == "-") throw UsageError(std::string(text::kKeyFileNotStdout));
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) throw Failure(text::file_exists(target));
  check_new_file_location(target);
  Console console;
  FileBytes file = read_vault(parsed.positional(0), console);
  const VaultSession session(parsed, console, std::move(file));
  const SecretBytes key = take(methods::export_dek(session.slot()));
  write_file_atomically(target, key, WriteMode::kCreateNew);
  print_text(text::device_key_written(target));
  print_error_text(text::kDeviceKeyAdvice);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
