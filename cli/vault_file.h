// The vault file a command works on. Read: from a path or, for "-", from standard input.
// Opened for a change: the path's symbolic link is resolved once (the change is written at the
// target, never over the link), a file with several hard links is refused, and the file is held
// under an exclusive lock from the read until the new version is in place; right before that,
// the file on disk is compared with what was read, so another program's change is never
// overwritten. Everything here happens before any prompt.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/files.h"
#include "native/methods.h"

namespace tindlebox::cli {

// How long a change waits for another writer's lock before giving up.
inline constexpr std::chrono::seconds kDefaultLockWait{10};

// The bytes of the vault file at `path` ("-": standard input, claimed on `console`), checked by
// the library's header reader. A Failure with kExitNotAVault when it cannot be read or is not a
// vault file.
FileBytes read_vault(const std::string& path, Console& console);

// The header of the vault file at `path` ("-": standard input, claimed on `console`) and its
// size, from the file's first bytes: a file's payload is never read, a pipe's is read and let go
// piece by piece. The same Failure as read_vault when it is not a vault file.
struct VaultStart {
  methods::HeaderInfo header;
  std::uint64_t file_size = 0;
};
VaultStart read_vault_start(const std::string& path, Console& console);

class VaultUpdate {
 public:
  // Resolves, checks, locks (waiting up to `wait`, with a message once) and reads `path`.
  VaultUpdate(const std::string& path, std::chrono::milliseconds wait);
  ~VaultUpdate();
  VaultUpdate(const VaultUpdate&) = delete;
  VaultUpdate& operator=(const VaultUpdate&) = delete;

  const FileBytes& bytes() const { return bytes_; }
  // Lets the bytes go once the vault is open (the check before the rename needs only their
  // fingerprint); bytes() is empty after.
  void release_bytes();
  // The file written (the link's target for a symbolic link).
  const std::string& path() const { return path_; }

  // Writes `updated` in place of the file, with its owner, group and at most its mode; a
  // Failure with kExitBusy and nothing written when the file changed since it was read.
  void replace(std::span<const std::uint8_t> updated);
  // replace() with the file of a library change; when it is not written, the library takes
  // the change back, so the open vault stays what the file on disk holds.
  void replace_or_undo(const methods::ChangedFile& changed);

 private:
  void check_unchanged() const;

  std::string path_;
  int fd_ = -1;
  struct stat identity_ {};
  FileBytes bytes_;
  FileFingerprint fingerprint_;
};

}  // namespace tindlebox::cli
