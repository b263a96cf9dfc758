// What the commands that open a vault share: the credential options, reading the vault file,
// unlocking it (with progress while Argon2id runs) or reopening it with the device key, and
// finding an entry by a prefix of its id. The opened vault lives in the session's own slot,
// which the commands act on; the session locks it again, wiping its key, when it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/file_memory.h"
#include "native/checks.h"
#include "native/slot.h"
#include "native/summary.h"

namespace tindlebox::cli {

// The value of --wait SEKUNDEN (kDefaultLockWait when absent); a UsageError for anything but 0 to
// 3600.
std::chrono::milliseconds lock_wait(const Arguments& args);

// UsageErrors found before anything is read: the device key named together with a password or
// recovery key file, and standard input named for two inputs (the vault, a secret file, or the
// phrase, which `phrase_on_stdin` says is read from there).
void check_unlock_options(const Arguments& args, const std::string& vault_path,
                          bool phrase_on_stdin = false);

// A UsageError unless `prefix` can begin an entry id: 1 to 32 hexadecimal digits (either case).
void check_id_prefix(std::string_view prefix);

class VaultSession {
 public:
  // Opens `file` with the credentials the options name or the prompts ask for.
  VaultSession(const Arguments& args, Console& console, std::span<const std::uint8_t> file);
  // The same for a file the command needs no more: its bytes are let go once it is open, so
  // they do not stay beside the opened records.
  VaultSession(const Arguments& args, Console& console, FileBytes&& file);
  ~VaultSession();
  VaultSession(const VaultSession&) = delete;
  VaultSession& operator=(const VaultSession&) = delete;

  // The unlocked vault's summary, as it is now.
  VaultSummary summary() const;

  // The slot that holds the unlocked vault, for the operations a command runs on it.
  VaultSlot& slot() const { return slot_; }

 private:
  mutable VaultSlot slot_;
};

// The summary of `file` opened with the credentials the options name or the prompts ask for,
// as a VaultSession would give it, but read entry by entry and with nothing kept open: for a
// command that only lists. The file's bytes are let go before it returns.
VaultSummary list_entries(const Arguments& args, Console& console, FileBytes&& file);

// The same for a command that checks every entry: each is checked as it is read.
std::vector<methods::EntryCheck> check_entries(const Arguments& args, Console& console,
                                               FileBytes&& file);

// The entry whose id begins with `prefix` (in either case). A Failure with the library's "Eintrag
// wurde nicht gefunden" when none does, and with the candidates when several different ids do.
const EntrySummary& find_entry(const VaultSummary& summary, std::string_view prefix);

}  // namespace tindlebox::cli
