// What the commands that open a vault share: the credential options, reading the vault file,
// unlocking it (with progress while Argon2id runs) or reopening it with the device key, and
// finding an entry by a prefix of its id. The opened vault lives in the library's slot; the
// session locks it again, wiping its key, when it ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/console.h"
#include "native/summary.h"

namespace tindlebox::cli {

// --password-file, --recovery-key-file, --device-key-file.
std::vector<OptionSpec> unlock_options();

// A UsageError when the device key is named together with a password or recovery key file.
void check_unlock_options(const Arguments& args);

// The vault file at `path`, read and checked by the library's reader of the header (so a
// damaged file is reported before anything is asked).
std::vector<std::uint8_t> load_vault_file(const std::string& path);

class VaultSession {
 public:
  // Opens `file` with the credentials the options name or the prompts ask for.
  VaultSession(const Arguments& args, Console& console, std::span<const std::uint8_t> file);
  ~VaultSession();
  VaultSession(const VaultSession&) = delete;
  VaultSession& operator=(const VaultSession&) = delete;

  // The unlocked vault's summary, as it is now.
  VaultSummary summary() const;
};

// The entry whose id begins with `prefix`. A Failure with the library's "Eintrag wurde nicht
// gefunden" when none does, and with the candidates when several different ids do.
const EntrySummary& find_entry(const VaultSummary& summary, std::string_view prefix);

}  // namespace tindlebox::cli
