// The vault is locked and read first (a file that is not a vault, or one that cannot be changed,
// is reported before anything is asked), then the phrase is validated before the vault is opened,
// so a typing error costs no Argon2id run and no password prompt; the library checks it again
// when it adds the entry.
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_add(const Arguments& parsed) {
  const std::optional<std::string> name = parsed.value("name");
  const std::optional<std::string> chain = parsed.value("chain");
  if (!name) throw UsageError(text::missing_value("name"));
  if (!chain) throw UsageError(text::missing_value("chain"));
  const std::string& path = parsed.positional(0);
  check_unlock_options(parsed, path, ::isatty(STDIN_FILENO) == 0);
  VaultUpdate vault(path, lock_wait(parsed));

  Console console;
  const SecretBytes phrase = read_valid_phrase(console);

  const VaultSession session(parsed, console, vault.bytes());
  const methods::ChangedFile changed = take(methods::add_entry(session.slot(), *name, *chain, phrase));
  try {
    vault.replace(changed.bytes());
  } catch (...) {
    changed.not_delivered();
    throw;
  }

  const VaultSummary summary = session.summary();
  const EntrySummary& added = summary.entries.back();
  print(text::entry_added(printable(added.name), added.word_count, added.language, added.id));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
