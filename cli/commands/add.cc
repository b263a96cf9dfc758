// The phrase is validated before the vault is opened, so a typing error costs no Argon2id run
// and no password prompt; the library checks it again when it adds the entry.
#include "cli/arguments.h"
#include "cli/atomic_write.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "cli/vault_session.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_add(CommandArgs args) {
  std::vector<OptionSpec> options = unlock_options();
  options.push_back({"name", true});
  options.push_back({"chain", true});
  const Arguments parsed = parse_arguments({options, {"DATEI"}}, args);
  if (parsed.help()) return show_help("add");
  const std::optional<std::string> name = parsed.value("name");
  const std::optional<std::string> chain = parsed.value("chain");
  if (!name) throw UsageError(text::missing_value("name"));
  if (!chain) throw UsageError(text::missing_value("chain"));
  check_unlock_options(parsed);
  const std::string& path = parsed.positional(0);
  const std::vector<std::uint8_t> file = load_vault_file(path);

  Console console;
  const SecretBytes phrase = read_phrase(console);
  const MnemonicValidation validation = take(methods::validate_mnemonic(phrase));
  if (!validation.valid) throw Failure(validation.message);

  const VaultSession session(parsed, console, file);
  const std::vector<std::uint8_t> updated = take(methods::add_entry(*name, *chain, phrase)).file();
  write_file_atomically(path, updated, WriteMode::kReplace);

  const VaultSummary summary = session.summary();
  const EntrySummary& added = summary.entries.back();
  print("Eintrag hinzugefügt: " + printable(added.name) + " (" + std::to_string(added.word_count) +
        " Wörter, " + std::string(language_name(added.language)) + "), ID " + added.id + "\n");
  return kExitSuccess;
}

}  // namespace tindlebox::cli
