// The directory is flushed twice: once before the rename, so that a device that cannot flush
// it is found while the old file is still in place, and once after, which makes the rename
// itself durable. The handled signals are blocked while the temporary file is made and its name
// registered, and from the rename to the end of the process. Test builds (TB_TEST_SEAM) route
// renameat2 and the fsyncs through the faults of write_seam.h.
#include "cli/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "bytes/hex.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/process.h"
#include "cli/texts.h"
#include "crypto/sha256.h"

#if TB_TEST_SEAM
#include "cli/write_seam.h"
#endif

namespace tindlebox::cli {
namespace {

// The temporary name: hidden, the start of the target's name, 16 hexadecimal digits of the
// SHA-256 of the whole name, and mkostemp's six characters; short enough beside the longest
// target name.
constexpr std::size_t kDigestDigits = 16;
constexpr std::size_t kMaxTemporaryStem = NAME_MAX - 40;

int renameat2_no_replace(const char* from, const char* to) {
#if TB_TEST_SEAM
  if (write_seam::faults().refuse_renameat2) {
    errno = EINVAL;
    return -1;
  }
#endif
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int fsync_file(int fd) {
#if TB_TEST_SEAM
  if (write_seam::faults().signal_at_fsync != 0 &&
      ::raise(write_seam::faults().signal_at_fsync) != 0) {
    return -1;
  }
  if (write_seam::faults().file_fsync_error != 0) {
    errno = write_seam::faults().file_fsync_error;
    return -1;
  }
#endif
  return ::fsync(fd);
}

int fsync_directory(int fd) {
#if TB_TEST_SEAM
  if (const int planted = write_seam::next_directory_fsync_error(); planted != 0) {
    errno = planted;
    return -1;
  }
#endif
  return ::fsync(fd);
}

[[noreturn]] void fail_write(const WriteTarget& target, int error_number) {
  const std::string reason = file_error(target.path, error_number);
  throw Failure(target.mode == WriteMode::kCreateNew ? text::cannot_create(reason)
                                                     : text::cannot_write(reason));
}

// The temporary file: removed when the scope ends unless it was moved into place, and by the
// signal handler if a handled signal ends the process first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const WriteTarget& target)
      : path_(directory_of(target.path)
                  .append("/")
                  .append(temporary_prefix(target.path))
                  .append("XXXXXX")) {
    // A handled signal between mkostemp and the registration of the name it chose would find
    // no name to remove: it waits until the name is registered.
    int error_number = 0;
    {
      const SignalsBlocked blocked;
      fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
      error_number = errno;
#if TB_TEST_SEAM
      if (fd_ >= 0 && write_seam::faults().stop_after_mkostemp) ::raise(SIGSTOP);
#endif
      if (fd_ >= 0) set_temporary_file(path_.c_str());
    }
    if (fd_ < 0) fail_write(target, error_number);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
    clear_temporary_file();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor, reporting errno on failure (0 on success).
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void placed() {
    placed_ = true;
    clear_temporary_file();
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

// Renames without replacing; where the file system refuses RENAME_NOREPLACE, a hard link gives
// the same guarantee (link fails on an existing name) and the temporary name is then dropped.
int rename_no_replace(const std::string& from, const std::string& to, bool& from_removed) {
  from_removed = false;
  if (renameat2_no_replace(from.c_str(), to.c_str()) == 0) {
    from_removed = true;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) == 0) from_removed = true;
  return 0;
}

// 0, or errno of the directory's open or fsync. EINVAL (a file system that cannot flush a
// directory) counts as done.
int sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const bool synced = fsync_directory(fd) == 0 || errno == EINVAL;
  const int error_number = synced ? 0 : errno;
  ::close(fd);
  return error_number;
}

void give_owner(const WriteTarget& target, int fd) {
  if (!target.owner && !target.group) return;
  const uid_t owner = target.owner.value_or(static_cast<uid_t>(-1));
  const gid_t group = target.group.value_or(static_cast<gid_t>(-1));
  if (::fchown(fd, owner, group) == 0) return;
  if (errno != EPERM) fail_write(target, errno);
  // Not root: the file becomes this user's, the group stays where this user may keep it.
  (void)!::fchown(fd, static_cast<uid_t>(-1), group);
}

}  // namespace

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The digest makes the prefix the whole name's: two names that share the cut start (one of them
// the cut start itself) get different prefixes. Built with append: GCC 12 warns falsely
// (-Wrestrict) on short literal + string.
std::string temporary_prefix(const std::string& target) {
  const std::string name = base_name_of(target);
  std::array<std::uint8_t, kSha256Bytes> digest{};
  sha256(digest, {std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size())});
  std::string prefix(".");
  prefix.append(name.substr(0, kMaxTemporaryStem))
      .append(".")
      .append(hex_lower(std::span(digest).first(kDigestDigits / 2)))
      .append(".tmp-");
  return prefix;
}

std::vector<std::string> remove_stale_temporary_files(const std::string& path) {
  std::vector<std::string> removed;
  const std::string prefix = temporary_prefix(path);
  const std::string directory = directory_of(path);
  DIR* folder = ::opendir(directory.c_str());
  if (folder == nullptr) return removed;
  while (const dirent* item = ::readdir(folder)) {
    const std::string_view name(item->d_name);
    // mkostemp's six characters after the prefix, nothing more.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    struct stat info {};
    if (::fstatat(::dirfd(folder), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    if (::unlinkat(::dirfd(folder), item->d_name, 0) == 0) removed.emplace_back(name);
  }
  ::closedir(folder);
  return removed;
}

void check_new_file_location(const std::string& path) {
  const std::string name = base_name_of(path);
  if (name.empty() || name == "." || name == "..") {
    throw Failure(text::cannot_create(file_error(path, EISDIR)));
  }
  if (name.size() > NAME_MAX) throw Failure(text::cannot_create(file_error(path, ENAMETOOLONG)));
  const std::string directory = directory_of(path);
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    throw Failure(text::cannot_create(file_error(directory, errno)));
  }
  if (!S_ISDIR(info.st_mode)) throw Failure(text::cannot_create(file_error(directory, ENOTDIR)));
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    throw Failure(text::cannot_create(file_error(directory, errno)));
  }
}

void write_file_atomically(const WriteTarget& target, std::span<const std::uint8_t> bytes) {
  TemporaryFile temporary(target);
  give_owner(target, temporary.fd());
  if (::fchmod(temporary.fd(), target.permissions & 07777) != 0) fail_write(target, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(temporary.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_write(target, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync_file(temporary.fd()) != 0) fail_write(target, errno);
  if (const int error_number = temporary.close(); error_number != 0) {
    fail_write(target, error_number);
  }
  const std::string directory = directory_of(target.path);
  if (const int error_number = sync_directory(directory); error_number != 0) {
    fail_write(target, error_number);
  }
  if (target.before_rename) target.before_rename();

  // From here a handled signal waits for the end of the process (see process.h): after the
  // rename the change is made, and the tool must still say so.
  hold_signals_to_the_end();
  if (target.mode == WriteMode::kCreateNew) {
    bool removed = false;
    if (const int error_number = rename_no_replace(temporary.path(), target.path, removed);
        error_number != 0) {
      release_held_signals();
      fail_write(target, error_number);
    }
    if (removed) temporary.placed();  // otherwise its destructor drops the second name
  } else {
    if (::rename(temporary.path().c_str(), target.path.c_str()) != 0) {
      const int error_number = errno;
      release_held_signals();
      fail_write(target, error_number);
    }
    temporary.placed();
  }
#if TB_TEST_SEAM
  if (write_seam::faults().stop_after_rename) ::raise(SIGSTOP);
#endif

  // The rename is only durable once the directory entry is on the disk as well.
  if (const int error_number = sync_directory(directory); error_number != 0) {
    throw Failure(text::directory_not_synced(file_error(directory, error_number)));
  }
}

}  // namespace tindlebox::cli
