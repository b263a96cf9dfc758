#include "cli/secrets.h"

#include <unistd.h>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/texts.h"
#include "mnemonic/phrase_hint.h"
#include "native/methods.h"
#include "recovery/key_hint.h"

namespace tindlebox::cli {
namespace {

SecretBytes read_from(const std::string& path, Console& console, bool first_line) {
  if (path == "-") console.claim_stdin();
  const int fd = open_input(path);
  struct Closer {
    int fd;
    const std::string& path;
    ~Closer() { close_input(fd, path); }
  } closer{fd, path};
  return read_secret(fd, path == "-" ? std::string(text::kStandardInput) : path, kMaxSecretLine, first_line);
}

}  // namespace

SecretBytes read_secret_file(const std::string& path, Console& console) {
  return read_from(path, console, true);
}

SecretBytes read_password(const std::optional<std::string>& file, Console& console,
                          std::string_view prompt) {
  if (file) return read_secret_file(*file, console);
  return console.terminal(text::kNoTerminal).read_secret_line(prompt, kMaxSecretLine);
}

SecretText read_recovery_key(const std::optional<std::string>& file, Console& console) {
  // Checked as soon as it is there, before any key derivation; on the terminal with up to three
  // tries, each refusal with the tool's hint.
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    const SecretBytes bytes = file ? read_secret_file(*file, console)
                                   : console.terminal(text::kNoTerminal)
                                         .read_secret_line(text::kRecoveryKeyPrompt, kMaxSecretLine);
    SecretText key(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string hint = recovery_key_hint(key.view());
    if (hint.empty()) return key;
    if (file || attempt == kTries) fail(CoreError::InvalidRecoveryKey(), hint);
    console.terminal(text::kNoTerminal)
        .write(error_message(CoreError::InvalidRecoveryKey()) + ". " + hint +
               std::string(text::kAskAgain));
  }
}

SecretBytes read_device_key(const std::string& path, Console& console) {
  return read_from(path, console, false);
}

SecretBytes read_valid_phrase(Console& console) {
  constexpr int kTries = 3;
  const bool on_terminal = ::isatty(STDIN_FILENO) != 0;
  for (int attempt = 1;; ++attempt) {
    SecretBytes phrase = read_phrase(console);
    const MnemonicValidation validation = take(methods::validate_mnemonic(phrase));
    if (validation.valid) return phrase;
    const std::string hint = phrase_hint(phrase);
    if (!on_terminal || attempt == kTries) throw Failure(validation.message, kExitFailure, hint);
    console.terminal(text::kNoTerminal)
        .write(validation.message + "." + (hint.empty() ? "" : " " + hint) +
               std::string(text::kAskAgain));
  }
}

SecretBytes read_phrase(Console& console) {
  if (::isatty(STDIN_FILENO) != 0) {
    return console.terminal(text::kNoTerminal)
        .read_secret_line(text::kPhrasePrompt, kMaxSecretLine);
  }
  console.claim_stdin();
  return read_secret(STDIN_FILENO, std::string(text::kStandardInput), kMaxSecretLine, false);
}

}  // namespace tindlebox::cli
