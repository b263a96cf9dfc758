/*
 * Removes one entry, picked by an id prefix, from a vault. The VaultUpdate made before unlocking
 * supplies the bytes for the session and later takes the changed file, so reading, question and
 * replacement run under one update.
 */
#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_delete(const Arguments& parsed) {
  const std::string& path = parsed.positional(0);
  check_unlock_options(parsed, path);
  const std::string& id = parsed.positional(1);
  check_id_prefix(id);
  const bool confirmed = parsed.flag("yes");
  Console console;
  // Called only for its failure: without a terminal for the question, the command ends before the
  // vault is touched.
  if (!confirmed) console.terminal(text::kNoTerminalForDelete);
  VaultUpdate vault(path, lock_wait(parsed));

  const VaultSession session(parsed, console, vault.bytes());
  vault.release_bytes();
  // Taken before the deletion, so the entry's name and id are still there for the closing message.
  const VaultSummary summary = session.summary();
  const EntrySummary& entry = find_entry(summary, id);
  if (!confirmed) {
    if (!console.terminal(text::kNoTerminalForDelete)
             .ask_yes_no(text::delete_question(printable(entry.name), entry.id))) {
      throw Failure(std::string(text::kNotDeleted));
    }
  }
  const methods::ChangedFile changed = take(methods::delete_entry(session.slot(), entry.id));
  vault.replace_or_undo(changed);
  print_text(text::entry_deleted(printable(entry.name), entry.id));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
