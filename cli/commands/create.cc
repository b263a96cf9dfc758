// The new file is written with kCreateNew, so a file that appeared while Argon2id ran is not
// overwritten either; the early check only saves the user the prompts.
#include <sys/stat.h>

#include <algorithm>

#include "cli/arguments.h"
#include "cli/atomic_write.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/key_display.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_create(CommandArgs args) {
  const Arguments parsed = parse_arguments(
      {{{"new-key", false}, {"no-qr", false}, {"password-file", true}, {"recovery-key-file", true}},
       {"DATEI"}},
      args);
  if (parsed.help()) return show_help("create");
  const bool new_key = parsed.flag("new-key");
  if (new_key && parsed.value("recovery-key-file")) {
    throw UsageError(std::string(text::kNewKeyExclusive));
  }
  const std::string& path = parsed.positional(0);
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) throw Failure(text::file_exists(path));

  Console console;
  SecretBytes password;
  if (const std::optional<std::string> file = parsed.value("password-file")) {
    password = read_secret_file(*file, console);
  } else {
    Terminal& terminal = console.terminal(text::kNoTerminal);
    password = terminal.read_secret_line(text::kNewPasswordPrompt, kMaxSecretLine);
    const SecretBytes repeated =
        terminal.read_secret_line(text::kRepeatPasswordPrompt, kMaxSecretLine);
    if (password != repeated) throw Failure(std::string(text::kPasswordsDiffer));
  }
  const SecretText recovery_key =
      new_key ? take(methods::generate_recovery_key())
              : read_recovery_key(parsed.value("recovery-key-file"), console);

  Result<std::vector<std::uint8_t>> created = [&] {
    const Progress progress{std::string(text::kDerivingKey)};
    return methods::create_vault(password, recovery_key.view());
  }();
  methods::lock();  // the new vault is not used further; its key is wiped now
  const std::vector<std::uint8_t> file = take(std::move(created));
  write_file_atomically(path, file, WriteMode::kCreateNew);

  if (new_key) show_recovery_key(recovery_key, !parsed.flag("no-qr"));
  print("Vault erstellt: " + path + " (ID " + take(methods::vault_id(file)).text() + ")\n");
  return kExitSuccess;
}

}  // namespace tindlebox::cli
