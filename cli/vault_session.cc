#include "cli/vault_session.h"

#include <algorithm>

#include "cli/display.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/progress.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

// The largest file the library reads (the 64 MiB bucket and its 208 bytes of framing).
constexpr std::size_t kMaxVaultFileBytes = 67109072;

}  // namespace

std::vector<OptionSpec> unlock_options() {
  return {{"password-file", true}, {"recovery-key-file", true}, {"device-key-file", true}};
}

void check_unlock_options(const Arguments& args) {
  if (args.value("device-key-file") &&
      (args.value("password-file") || args.value("recovery-key-file"))) {
    throw UsageError(std::string(text::kDeviceKeyExclusive));
  }
}

std::vector<std::uint8_t> load_vault_file(const std::string& path) {
  std::vector<std::uint8_t> file = read_vault_file(path, kMaxVaultFileBytes);
  (void)take(methods::vault_id(file));
  return file;
}

VaultSession::VaultSession(const Arguments& args, Console& console,
                           std::span<const std::uint8_t> file) {
  if (const std::optional<std::string> device_key_file = args.value("device-key-file")) {
    const SecretBytes dek = read_device_key(*device_key_file, console);
    (void)take(methods::open_with_dek(dek, file));
    return;
  }
  const SecretBytes password =
      read_password(args.value("password-file"), console, text::kPasswordPrompt);
  const SecretText recovery_key = read_recovery_key(args.value("recovery-key-file"), console);
  Result<VaultSummary> opened = [&] {
    const Progress progress{std::string(text::kDerivingKey)};
    return methods::unlock_vault(password, recovery_key.view(), file);
  }();
  (void)take(std::move(opened));
}

VaultSession::~VaultSession() { methods::lock(); }

VaultSummary VaultSession::summary() const { return take(methods::summary()); }

const EntrySummary& find_entry(const VaultSummary& summary, std::string_view prefix) {
  std::vector<const EntrySummary*> matches;
  for (const EntrySummary& entry : summary.entries) {
    if (entry.id.compare(0, prefix.size(), prefix) != 0) continue;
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
