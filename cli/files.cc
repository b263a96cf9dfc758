#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/texts.h"
#include "crypto/sha256.h"

namespace tindlebox::cli {
std::string file_error(std::string_view path, int error_number) {
  std::string out(path);
  out += ": ";
  out += text::system_reason(error_number);
  return out;
}

int open_input(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(text::cannot_read(file_error(path, errno)));
  return fd;
}

void close_input(int fd, const std::string& path) noexcept {
  if (path != "-") ::close(fd);
}

FileBytes read_vault_file(int fd, const std::string& name, std::size_t max_bytes) {
  // From the start for a file (the locked file is read twice), as it comes for a pipe.
  (void)::lseek(fd, 0, SEEK_SET);
  FileBytes bytes;
  // A file is read into one allocation of its size (and a byte more, so that the end is seen
  // without a second read): a buffer grown by doubling copied the whole file at its last step,
  // with both copies alive. A pipe, whose size nobody knows, grows from 64 KiB.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    bytes.resize(std::min(max_bytes, static_cast<std::size_t>(info.st_size)) + 1);
  }
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > max_bytes) break;
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 65536)));
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(text::cannot_read(file_error(name, errno)), kExitNotAVault);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

namespace {

constexpr std::size_t kFingerprintPiece = 1 << 20;

std::array<std::uint8_t, 32> digest_of(std::span<const std::uint8_t> piece) {
  std::array<std::uint8_t, 32> digest{};
  sha256(digest, {piece});
  return digest;
}

}  // namespace

FileFingerprint::FileFingerprint(std::span<const std::uint8_t> bytes) : size_(bytes.size()) {
  for (std::size_t at = 0; at < bytes.size(); at += kFingerprintPiece) {
    pieces_.push_back(digest_of(bytes.subspan(at, std::min(kFingerprintPiece, bytes.size() - at))));
  }
}

bool FileFingerprint::matches(int fd) const {
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  std::vector<std::uint8_t> piece(kFingerprintPiece);
  std::size_t done = 0;
  for (std::size_t index = 0;; ++index) {
    // A whole piece, or up to the end of the file.
    std::size_t used = 0;
    while (used < piece.size()) {
      const ssize_t n = ::read(fd, piece.data() + used, piece.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    done += used;
    if (used == 0) return done == size_ && index == pieces_.size();
    if (index >= pieces_.size() || digest_of(std::span(piece).first(used)) != pieces_[index]) {
      return false;
    }
    if (used < piece.size()) return done == size_ && index + 1 == pieces_.size();
  }
}

SecretBytes read_secret(int fd, const std::string& name, std::size_t max_bytes, bool first_line) {
  // The buffer is allocated once, at its full size, so no partial copy of the secret is left in
  // a block that growth released; whatever follows the first line is wiped with it.
  SecretBytes buffer(max_bytes + 1);
  std::size_t used = 0;
  std::size_t line_end = std::string::npos;
  while (used < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(text::cannot_read(file_error(name, errno)));
    }
    if (n == 0) break;
    if (first_line) {
      const void* feed = std::memchr(buffer.data() + used, '\n', static_cast<std::size_t>(n));
      if (feed != nullptr) {
        line_end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - buffer.data());
        used += static_cast<std::size_t>(n);
        break;
      }
    }
    used += static_cast<std::size_t>(n);
  }
  std::size_t length = line_end != std::string::npos ? line_end : used;
  if (length > max_bytes) throw Failure(text::secret_too_long(name, max_bytes));
  if (first_line && length > 0 && buffer[length - 1] == '\r') --length;
  buffer.resize(length);
  return buffer;
}

}  // namespace tindlebox::cli
