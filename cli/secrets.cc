#include "cli/secrets.h"

#include <unistd.h>

#include "cli/files.h"
#include "cli/texts.h"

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
  return read_secret(fd, path == "-" ? "Standardeingabe" : path, kMaxSecretLine, first_line);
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
  const SecretBytes bytes = file ? read_secret_file(*file, console)
                                 : console.terminal(text::kNoTerminal)
                                       .read_secret_line(text::kRecoveryKeyPrompt, kMaxSecretLine);
  return SecretText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

SecretBytes read_device_key(const std::string& path, Console& console) {
  return read_from(path, console, false);
}

SecretBytes read_phrase(Console& console) {
  if (::isatty(STDIN_FILENO) != 0) {
    return console.terminal(text::kNoTerminal)
        .read_secret_line(text::kPhrasePrompt, kMaxSecretLine);
  }
  console.claim_stdin();
  return read_secret(STDIN_FILENO, "Standardeingabe", kMaxSecretLine, false);
}

}  // namespace tindlebox::cli
