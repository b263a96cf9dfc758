// validate: a phrase checked against the word lists and its checksum, nothing stored.
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "cli/wrapped_output.h"
#include "mnemonic/phrase_hint.h"
#include "native/documents.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_validate(const Arguments& parsed) {
  Console console;
  SecretBytes phrase;
  // On the terminal an invalid phrase is asked again, as add does; what was typed after the
  // last prompt (a phrase typed a second time out of habit) is dropped, so that it never
  // reaches the shell.
  const MnemonicValidation result = read_phrase_until_valid(console, phrase);
  if (::isatty(STDIN_FILENO) != 0) console.terminal(text::kNoTerminal).discard_pending();
  if (parsed.flag("json")) {
    print(take(result_text(result)) + "\n");
    return result.valid ? kExitSuccess : kExitFailure;
  }
  if (!result.valid) {
    print_text(result.message + "\n");
    if (const std::string hint = phrase_hint(phrase); !hint.empty())
      print_error_text(std::string(text::kHintPrefix) + hint + "\n");
    return kExitFailure;
  }
  print_text(text::phrase_valid(result.word_count, result.language, result.message));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
