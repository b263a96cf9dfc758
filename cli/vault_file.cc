// The lock is flock(2) on the vault file itself rather than on a lock file beside it: nothing is
// left in the folder (which a sync tool would copy to the phone), and the lock ends with the
// process however it ends. Since a change replaces the file by a rename, a waiting writer may
// get the lock on a file that is no longer the one at the path; it then opens the path again and
// locks the new file, so changes queue up instead of failing. Programs that do not take the lock
// (a sync tool writing a newer copy) are caught by the comparison before the rename: same file
// (device and inode) and same bytes as read, or nothing is written.
#include "cli/vault_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "cli/atomic_write.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"
#include "vault/file_format.h"

namespace tindlebox::cli {
namespace {

// The largest file the library reads (the 64 MiB bucket and its 208 bytes of framing).
constexpr std::size_t kMaxVaultFileBytes = 67109072;

[[noreturn]] void fail_read(const std::string& path, int error_number) {
  throw Failure(text::cannot_read(file_error(path, error_number)), kExitNotAVault);
}

void check_is_vault(std::span<const std::uint8_t> bytes) { (void)take(methods::vault_id(bytes)); }

// The file a change is written to: `path` itself, or the target of its symbolic link.
std::string resolve(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) fail_read(path, errno);
  if (!S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    if (errno == ENOENT) throw Failure(text::dangling_link(path), kExitNotAVault);
    if (errno == ELOOP) throw Failure(text::looping_link(path), kExitNotAVault);
    fail_read(path, errno);
  }
  return resolved;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileBytes read_vault(const std::string& path, Console& console) {
  FileBytes bytes;
  if (path == "-") {
    console.claim_stdin();
    bytes = read_vault_file(STDIN_FILENO, std::string(text::kStandardInput), kMaxVaultFileBytes);
  } else {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_read(path, errno);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    bytes = read_vault_file(fd, path, kMaxVaultFileBytes);
  }
  check_is_vault(bytes);
  return bytes;
}

VaultStart read_vault_start(const std::string& path, Console& console) {
  int fd = STDIN_FILENO;
  std::string name(text::kStandardInput);
  if (path == "-") {
    console.claim_stdin();
  } else {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_read(path, errno);
    name = path;
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  std::array<std::uint8_t, kCiphertextOffset> start{};
  std::array<std::uint8_t, 65536> rest{};  // what a pipe has after the header, let go
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular) (void)::lseek(fd, 0, SEEK_SET);
  std::uint64_t size = 0;
  // A file is read as far as the header and its size is taken from fstat; a pipe is read to
  // its end, or to past the largest vault.
  while (size <= kMaxVaultFileBytes && !(regular && size >= start.size())) {
    const bool in_header = size < start.size();
    const ssize_t n = in_header ? ::read(fd, start.data() + size, start.size() - size)
                                : ::read(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_read(name, errno);
    if (n == 0) break;
    size += static_cast<std::uint64_t>(n);
  }
  if (regular && size >= start.size()) size = static_cast<std::uint64_t>(info.st_size);
  const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, start.size()));
  return {take(methods::header_info(std::span(start).first(have), size)), size};
}

VaultUpdate::VaultUpdate(const std::string& path, std::chrono::milliseconds wait) {
  if (path == "-") throw UsageError(std::string(text::kNoChangeOnStdin));
  path_ = resolve(path);
  // The temporary file goes beside the vault: a folder that takes none fails here, before any
  // prompt, not after the key derivation.
  if (const std::string directory = directory_of(path_);
      ::access(directory.c_str(), W_OK | X_OK) != 0) {
    throw Failure(text::cannot_write(file_error(directory, errno)));
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  for (;;) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fail_read(path_, errno);
    if (::fstat(fd_, &identity_) != 0) fail_read(path_, errno);
    if (!S_ISREG(identity_.st_mode)) fail_read(path_, S_ISDIR(identity_.st_mode) ? EISDIR : EINVAL);
    if (identity_.st_nlink > 1) throw Failure(text::hard_linked(path_));
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) fail_read(path_, errno);
      if (std::chrono::steady_clock::now() >= deadline) {
        throw Failure(text::locked_by_other(path_), kExitBusy);
      }
      if (!told) {
        print_error_text(text::waiting_for_lock(
            path_, std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
        told = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The lock is on the file this descriptor opened; the path may name a newer one by now.
    struct stat at_path {};
    if (::stat(path_.c_str(), &at_path) == 0 && same_file(at_path, identity_)) break;
    ::close(fd_);
    fd_ = -1;
  }
  if (::fstat(fd_, &identity_) != 0) fail_read(path_, errno);
  for (const std::string& name : remove_stale_temporary_files(path_)) {
    print_error_text(text::stale_temporary_removed(name));
  }
  bytes_ = read_vault_file(fd_, path_, kMaxVaultFileBytes);
  check_is_vault(bytes_);
  fingerprint_ = FileFingerprint(bytes_);
}

void VaultUpdate::release_bytes() {
  bytes_.clear();
  bytes_.shrink_to_fit();
}

VaultUpdate::~VaultUpdate() {
  if (fd_ >= 0) ::close(fd_);  // ends the lock
}

void VaultUpdate::check_unchanged() const {
  struct stat at_path {};
  struct stat now {};
  const bool same = ::stat(path_.c_str(), &at_path) == 0 && same_file(at_path, identity_) &&
                    ::fstat(fd_, &now) == 0 && now.st_size == identity_.st_size &&
                    fingerprint_.matches(fd_);
  if (!same) throw Failure(text::changed_meanwhile(path_), kExitBusy);
}

void VaultUpdate::replace(std::span<const std::uint8_t> updated) {
  WriteTarget target;
  target.path = path_;
  target.mode = WriteMode::kReplace;
  // Never wider than before, and never more than the owner's read and write.
  target.permissions = identity_.st_mode & 0600;
  target.owner = identity_.st_uid;
  target.group = identity_.st_gid;
  target.before_rename = [this] { check_unchanged(); };
  write_file_atomically(target, updated);
}

void VaultUpdate::replace_or_undo(const methods::ChangedFile& changed) {
  try {
    replace(changed.bytes());
  } catch (...) {
    changed.not_delivered();
    throw;
  }
}

}  // namespace tindlebox::cli
