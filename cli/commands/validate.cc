/*
 * Checks a recovery phrase and prints the result as text or JSON. An invalid phrase is an ordinary
 * result, and the exit status tells it from a valid one in both forms.
 */
#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/secrets.h"
#include "mnemonic/phrase_hint.h"
#include "native/methods.h"
#include "native/documents.h"

namespace tindlebox::cli {

int run_validate(const Arguments& parsed) {
  Console console;
  const SecretBytes phrase = read_phrase(console);
  const MnemonicValidation result = take(methods::validate_mnemonic(phrase));
  if (parsed.flag("json")) {
    print(take(result_text(result)) + "\n");
    return result.valid ? kExitSuccess : kExitFailure;
  }
  if (!result.valid) {
    print(result.message + "\n");
    // The hint goes out through print_error, apart from the result, and is left out when empty;
    // the JSON form returns before it.
    if (const std::string hint = phrase_hint(phrase); !hint.empty()) print_error(std::string(text::kHintPrefix) + hint + "\n");
    return kExitFailure;
  }
  print(text::phrase_valid(result.word_count, result.language, result.message));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
