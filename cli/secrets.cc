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
  return read_secret(fd, path == "-" ? std::string(text::kStandardInput) : path, kMaxSecretLine,
                     first_line);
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

SecretText read_recovery_key(const std::optional<std::string>& file, Console& console,
                             const SecretText* keep) {
  // Checked as soon as it is there, before any key derivation; on the terminal with up to three
  // tries, each refusal with the tool's hint.
  for (int attempt = 1;; ++attempt) {
    const SecretBytes bytes =
        file ? read_secret_file(*file, console)
             : console.terminal(text::kNoTerminal)
                   .read_secret_line(
                       keep != nullptr ? text::kKeepKeyPrompt : text::kRecoveryKeyPrompt,
                       kMaxSecretLine);
    if (keep != nullptr && bytes.empty()) return SecretText(keep->view());
    SecretText key(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string hint = recovery_key_hint(key.view());
    if (hint.empty()) return key;
    if (file || attempt == kTerminalTries) fail(CoreError::InvalidRecoveryKey(), hint);
    console.terminal(text::kNoTerminal)
        .write(error_message(CoreError::InvalidRecoveryKey()) + ". " + hint +
               std::string(text::kAskAgain));
  }
}

SecretBytes read_device_key(const std::string& path, Console& console) {
  return read_from(path, console, false);
}

MnemonicValidation read_phrase_until_valid(Console& console, SecretBytes& phrase) {
  const bool on_terminal = ::isatty(STDIN_FILENO) != 0;
  for (int attempt = 1;; ++attempt) {
    phrase = read_phrase(console);
    MnemonicValidation validation = take(methods::validate_mnemonic(phrase));
    if (validation.valid || !on_terminal || attempt == kTerminalTries) return validation;
    const std::string hint = phrase_hint(phrase);
    console.terminal(text::kNoTerminal)
        .write(validation.message + "." + (hint.empty() ? "" : " " + hint) +
               std::string(text::kAskAgain));
  }
}

SecretBytes read_valid_phrase(Console& console) {
  SecretBytes phrase;
  const MnemonicValidation validation = read_phrase_until_valid(console, phrase);
  if (!validation.valid) throw Failure(validation.message, kExitFailure, phrase_hint(phrase));
  return phrase;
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
