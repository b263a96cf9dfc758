// Everything that can refuse the new file is checked before anything is asked: the name, the
// directory, and that no file is there yet. The key is derived first, then a new recovery key is
// shown and, on a terminal, confirmed before the vault file exists: two of its groups, chosen at
// random, are typed back; written to
// standard output that is not a terminal, the write itself is checked first, so a vault whose key
// nobody saw is never made. The file is written with kCreateNew, so a file that appeared
// meanwhile is not overwritten either.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "cli/arguments.h"
#include "cli/atomic_write.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/key_display.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/secrets.h"
#include "cli/terminal.h"
#include "cli/texts.h"
#include "cli/vault_session.h"
#include "cli/wrapped_output.h"
#include "crypto/compare.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

// The library's bounds on the master password, checked here at the prompt so that a mistake is
// told before the second prompt and the key derivation.
constexpr std::size_t kMinPassword = 12;
constexpr std::size_t kMaxPassword = 1024;

SecretBytes new_password(Terminal& terminal) {
  for (int attempt = 1;; ++attempt) {
    SecretBytes password = terminal.read_secret_line(text::kNewPasswordPrompt, kMaxSecretLine);
    if (password.size() < kMinPassword || password.size() > kMaxPassword) {
      if (attempt == kTerminalTries) throw Failure(std::string(text::kPasswordLengthHint));
      terminal.write(std::string(text::kPasswordLengthHint) + std::string(text::kTryAgain));
      continue;
    }
    const SecretBytes repeated =
        terminal.read_secret_line(text::kRepeatPasswordPrompt, kMaxSecretLine);
    // Secrets are compared in constant time; only the lengths may differ visibly.
    if (equal_in_constant_time(password, repeated)) return password;
    if (attempt == kTerminalTries) throw Failure(std::string(text::kPasswordsDiffer));
    terminal.write(std::string(text::kPasswordsDiffer) + std::string(text::kTryAgain));
  }
}

// The key's groups of four after "TBRK-" (the check group, the fourteenth, is not asked).
constexpr std::size_t kKeyGroups = 13;
constexpr std::size_t kGroupLetters = 4;
constexpr std::size_t kKeyPrefix = 5;  // "TBRK-"
// Rows the question after the key takes with its first prompt; later prompts may push the top
// of the drawing off the screen, never the key and the question.
constexpr std::size_t kQuestionRows = 3;

bool same_group(const SecretBytes& typed, std::string_view group) {
  std::size_t begin = 0;
  std::size_t end = typed.size();
  while (begin < end && typed[begin] == ' ') ++begin;
  while (end > begin && typed[end - 1] == ' ') --end;
  if (end - begin != group.size()) return false;
  bool same = true;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto c = static_cast<char>(typed[begin + i]);
    same &= (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) == group[i];
  }
  return same;
}

// Two different groups chosen at random, each typed back (three tries each) before the vault
// exists; which ones is no secret, so the standard library's generator is good enough.
void confirm_key(Terminal& terminal, const SecretText& key) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(1, kKeyGroups);
  const std::size_t first = pick(device);
  std::size_t second = pick(device);
  while (second == first) second = pick(device);
  terminal.write(text::kKeyWrittenDown);
  for (const std::size_t group : {std::min(first, second), std::max(first, second)}) {
    const std::string_view expected =
        key.view().substr(kKeyPrefix + (group - 1) * (kGroupLetters + 1), kGroupLetters);
    for (int attempt = 1;; ++attempt) {
      const SecretBytes typed = terminal.read_secret_line(text::key_group_prompt(group), 64);
      if (same_group(typed, expected)) break;
      if (attempt == kTerminalTries) throw Failure(std::string(text::kKeyNotConfirmed));
      terminal.write(text::key_group_wrong(group));
    }
  }
}

}  // namespace

int run_create(const Arguments& parsed) {
  const bool new_key = parsed.flag("new-key");
  if (new_key && parsed.value("recovery-key-file")) {
    throw UsageError(std::string(text::kNewKeyExclusive));
  }
  const std::string& path = parsed.positional(0);
  if (path == "-") throw UsageError(std::string(text::kNoChangeOnStdin));
  check_unlock_options(parsed, path);
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) throw Failure(text::file_exists(path));
  check_new_file_location(path);
  const bool key_on_terminal = new_key && ::isatty(STDOUT_FILENO) != 0;
  const bool ask = key_on_terminal && !parsed.flag("yes");

  Console console;
  if (ask) console.terminal(text::kNoTerminalForKey);
  SecretBytes password;
  if (const std::optional<std::string> file = parsed.value("password-file")) {
    password = read_secret_file(*file, console);
  } else {
    password = new_password(console.terminal(text::kNoTerminal));
  }
  const SecretText recovery_key =
      new_key ? take(methods::generate_recovery_key())
              : read_recovery_key(parsed.value("recovery-key-file"), console);

  VaultSlot slot;
  Result<std::vector<std::uint8_t>> created = [&] {
    const Progress progress{std::string(text::kDerivingKey)};
    return methods::create_vault(slot, password, recovery_key.view());
  }();
  methods::lock(slot);  // the new vault is not used further; its key is wiped now
  const std::vector<std::uint8_t> file = take(std::move(created));

  if (new_key && key_on_terminal) {
    show_recovery_key_on_screen(recovery_key, !parsed.flag("no-qr"),
                                terminal_rows(STDOUT_FILENO).value_or(24),
                                text_columns(STDOUT_FILENO), ask ? kQuestionRows : 0, !ask);
    if (ask) confirm_key(console.terminal(text::kNoTerminalForKey), recovery_key);
  } else if (new_key) {
    show_recovery_key(recovery_key, !parsed.flag("no-qr"));  // a Failure if it cannot be written
  }
  write_file_atomically(path, file, WriteMode::kCreateNew);
  print_text(text::vault_created(path, take(methods::vault_id(file)).text()));
  // Not under the key while the question was asked, so that both fit the screen: now, at the end.
  if (ask) print_error_text(text::kRecoveryKeyAdvice);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
