#include "cli/vault_session.h"

#include <algorithm>
#include <charconv>

#include "base/messages.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/progress.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

// Ids are lower-case hexadecimal; a prefix typed in capitals finds them too.
bool starts_with_ignoring_case(std::string_view id, std::string_view prefix) {
  if (prefix.size() > id.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        prefix[i] >= 'A' && prefix[i] <= 'Z' ? static_cast<char>(prefix[i] + 32) : prefix[i];
    if (c != id[i]) return false;
  }
  return true;
}

}  // namespace
std::chrono::milliseconds lock_wait(const Arguments& args) {
  const std::optional<std::string> value = args.value("wait");
  if (!value) return kDefaultLockWait;
  unsigned seconds = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seconds);
  if (error != std::errc() || end != value->data() + value->size() || seconds > 3600) {
    throw UsageError(std::string(text::kWaitSeconds));
  }
  return std::chrono::seconds(seconds);
}

void check_unlock_options(const Arguments& args, const std::string& vault_path,
                          bool phrase_on_stdin) {
  if (args.value("device-key-file") &&
      (args.value("password-file") || args.value("recovery-key-file"))) {
    throw UsageError(std::string(text::kDeviceKeyExclusive));
  }
  int on_stdin = (vault_path == "-" ? 1 : 0) + (phrase_on_stdin ? 1 : 0);
  for (const std::string_view option : {"password-file", "recovery-key-file", "device-key-file"}) {
    if (args.value(option) == "-") ++on_stdin;
  }
  if (on_stdin > 1) throw UsageError(std::string(text::kStdinTwice));
}

void check_id_prefix(std::string_view prefix) {
  constexpr std::size_t kIdLength = 32;
  if (prefix.empty()) throw UsageError(std::string(text::kEmptyId));
  for (const char c : prefix) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) throw UsageError(std::string(text::kIdCharacters));
  }
  if (prefix.size() > kIdLength) throw UsageError(std::string(text::kIdTooLong));
}

namespace {

// `with_dek(dek)` with the device key the options name, or else `with_password(password,
// recovery_key)` with the master password and recovery key they name or the prompts ask for
// (with progress while Argon2id runs): what either gives, or a Failure.
template <class WithDek, class WithPassword>
auto open_as_options_say(const Arguments& args, Console& console, const WithDek& with_dek,
                         const WithPassword& with_password) {
  if (const std::optional<std::string> device_key_file = args.value("device-key-file")) {
    const SecretBytes dek = read_device_key(*device_key_file, console);
    auto opened = with_dek(dek);
    if (!opened.ok() && opened.error().kind() == ErrorKind::Tampered) {
      // The payload does not open under this key: far more often the key of another vault than
      // a damaged file, which the hint says. The status is that of a payload that does not
      // open whatever the credentials (a tampered file gives it with password and key too):
      // from the file alone the two cannot be told apart.
      throw Failure(error_message(opened.error()), kExitNotAVault,
                    std::string(device_key_hint(opened.error())));
    }
    return take(std::move(opened));
  }
  // On the terminal a wrong pair is asked again, up to three tries: the password afresh, the
  // key kept when Enter alone is typed (it is the longer one to type). A secret read from a
  // file is the same on every try, so with both from files there is one try, as in a script.
  const std::optional<std::string> password_file = args.value("password-file");
  const std::optional<std::string> key_file = args.value("recovery-key-file");
  SecretBytes password = read_password(password_file, console, text::kPasswordPrompt);
  SecretText recovery_key = read_recovery_key(key_file, console);
  for (int attempt = 1;; ++attempt) {
    auto opened = [&] {
      const Progress progress{std::string(text::kDerivingKey)};
      return with_password(password, recovery_key.view());
    }();
    const bool wrong = !opened.ok() && opened.error().kind() == ErrorKind::WrongCredentials;
    if (!wrong || (password_file && key_file) || attempt == kTerminalTries) {
      return take(std::move(opened));
    }
    Terminal& terminal = console.terminal(text::kNoTerminal);
    terminal.write(text::credentials_again(kTerminalTries - attempt, !key_file));
    if (!password_file) password = read_password(std::nullopt, console, text::kPasswordPrompt);
    if (!key_file) recovery_key = read_recovery_key(std::nullopt, console, &recovery_key);
  }
}

}  // namespace

VaultSession::VaultSession(const Arguments& args, Console& console,
                           std::span<const std::uint8_t> file) {
  (void)open_as_options_say(
      args, console,
      [&](std::span<const std::uint8_t> dek) { return methods::open_with_dek(slot_, dek, file); },
      [&](std::span<const std::uint8_t> password, std::string_view recovery_key) {
        return methods::unlock_vault(slot_, password, recovery_key, file);
      });
}

VaultSession::VaultSession(const Arguments& args, Console& console, FileBytes&& file)
    : VaultSession(args, console, std::span<const std::uint8_t>(file)) {
  FileBytes().swap(file);
}

VaultSession::~VaultSession() { methods::lock(slot_); }

namespace {

// What `with_dek(dek, file)` or `with_password(password, recovery_key, file)` reads from `file`
// with the credentials the options name or the prompts ask for; the file's bytes are let go
// before it returns.
template <class WithDek, class WithPassword>
auto read_as_options_say(const Arguments& args, Console& console, FileBytes&& file,
                         const WithDek& with_dek, const WithPassword& with_password) {
  auto read = open_as_options_say(
      args, console, [&](std::span<const std::uint8_t> dek) { return with_dek(dek, file); },
      [&](std::span<const std::uint8_t> password, std::string_view recovery_key) {
        return with_password(password, recovery_key, file);
      });
  FileBytes().swap(file);
  return read;
}

}  // namespace

VaultSummary list_entries(const Arguments& args, Console& console, FileBytes&& file) {
  return read_as_options_say(args, console, std::move(file), methods::list_with_dek,
                             methods::list_vault);
}

std::vector<methods::EntryCheck> check_entries(const Arguments& args, Console& console,
                                               FileBytes&& file) {
  return read_as_options_say(args, console, std::move(file), methods::check_file_with_dek,
                             methods::check_file);
}

VaultSummary VaultSession::summary() const { return take(methods::summary(slot_)); }

const EntrySummary& find_entry(const VaultSummary& summary, std::string_view prefix) {
  std::vector<const EntrySummary*> matches;
  for (const EntrySummary& entry : summary.entries) {
    if (!starts_with_ignoring_case(entry.id, prefix)) continue;
    // Two entries with the same id (a file not written by this library) are one target.
    const bool seen = std::any_of(matches.begin(), matches.end(),
                                  [&](const EntrySummary* m) { return m->id == entry.id; });
    if (!seen) matches.push_back(&entry);
  }
  if (matches.empty()) fail(CoreError::EntryNotFound());
  if (matches.size() > 1) {
    std::string candidates;
    for (const EntrySummary* match : matches) {
      candidates += "  " + match->id + "  " + printable(match->name) + "\n";
    }
    candidates.pop_back();
    throw Failure(text::ambiguous_id(printable(prefix), candidates));
  }
  return *matches.front();
}

}  // namespace tindlebox::cli
