#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_validate(CommandArgs args) {
  const Arguments parsed = parse_arguments({{}, {}}, args);
  if (parsed.help()) return show_help("validate");
  Console console;
  const SecretBytes phrase = read_phrase(console);
  const MnemonicValidation result = take(methods::validate_mnemonic(phrase));
  if (!result.valid) {
    print("Ungültig: " + result.message + "\n");
    return kExitFailure;
  }
  print("Gültig: " + std::to_string(result.word_count) + " Wörter, " +
        std::string(language_name(result.language)) + ". " + result.message + "\n");
  return kExitSuccess;
}

}  // namespace tindlebox::cli
