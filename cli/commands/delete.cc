#include "cli/arguments.h"
#include "cli/atomic_write.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_session.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_delete(CommandArgs args) {
  std::vector<OptionSpec> options = unlock_options();
  options.push_back({"yes", false});
  const Arguments parsed = parse_arguments({options, {"DATEI", "ID"}}, args);
  if (parsed.help()) return show_help("delete");
  check_unlock_options(parsed);
  const std::string& path = parsed.positional(0);
  const std::string& id = parsed.positional(1);
  if (id.empty()) throw UsageError(std::string(text::kEmptyId));
  const bool confirmed = parsed.flag("yes");
  const std::vector<std::uint8_t> file = load_vault_file(path);

  Console console;
  if (!confirmed) console.terminal(text::kNoTerminalForDelete);
  const VaultSession session(parsed, console, file);
  const VaultSummary summary = session.summary();
  const EntrySummary& entry = find_entry(summary, id);
  if (!confirmed) {
    const std::string answer =
        console.terminal(text::kNoTerminalForDelete)
            .read_line(text::delete_question(printable(entry.name), entry.id));
    if (answer != "j" && answer != "J" && answer != "ja" && answer != "Ja") {
      throw Failure(std::string(text::kNotDeleted));
    }
  }
  const std::vector<std::uint8_t> updated = take(methods::delete_entry(entry.id)).file();
  write_file_atomically(path, updated, WriteMode::kReplace);
  print("Eintrag gelöscht: " + printable(entry.name) + ", ID " + entry.id + "\n");
  return kExitSuccess;
}

}  // namespace tindlebox::cli
