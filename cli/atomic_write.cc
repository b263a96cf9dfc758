#include "cli/atomic_write.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/texts.h"

namespace tindlebox::cli {
namespace {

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

[[noreturn]] void fail_write(const std::string& path, int error_number) {
  throw Failure(text::cannot_write(file_error(path, error_number)));
}

// The temporary file: removed when the scope ends unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target)
      : path_(directory_of(target) + "/." + base_name_of(target) + ".tmp-XXXXXX") {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) fail_write(target, errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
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
  void placed() { placed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

// Renames without replacing; where the file system lacks RENAME_NOREPLACE, a hard link gives
// the same guarantee (link fails on an existing name) and the temporary name is then dropped.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

void write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           WriteMode mode) {
  TemporaryFile temporary(path);
  if (::fchmod(temporary.fd(), 0600) != 0) fail_write(path, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(temporary.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_write(path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(temporary.fd()) != 0) fail_write(path, errno);
  if (const int error_number = temporary.close(); error_number != 0) {
    fail_write(path, error_number);
  }

  if (mode == WriteMode::kCreateNew) {
    if (const int error_number = rename_no_replace(temporary.path(), path); error_number != 0) {
      fail_write(path, error_number);
    }
  } else if (::rename(temporary.path().c_str(), path.c_str()) != 0) {
    fail_write(path, errno);
  }
  temporary.placed();

  // The rename is only durable once the directory entry is on the disk as well.
  const std::string directory = directory_of(path);
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0) throw Failure(text::directory_not_synced(file_error(directory, errno)));
  const bool synced = ::fsync(directory_fd) == 0 || errno == EINVAL;
  const int error_number = errno;
  ::close(directory_fd);
  if (!synced) throw Failure(text::directory_not_synced(file_error(directory, error_number)));
}

}  // namespace tindlebox::cli
