#include "cli/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/texts.h"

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

std::vector<std::uint8_t> read_vault_file(int fd, const std::string& name,
                                          std::size_t max_bytes) {
  // From the start for a file (the locked file is read twice), as it comes for a pipe.
  (void)::lseek(fd, 0, SEEK_SET);
  std::vector<std::uint8_t> bytes;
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
  if (length > max_bytes) throw Failure(text::secret_too_long(name));
  if (first_line && length > 0 && buffer[length - 1] == '\r') --length;
  buffer.resize(length);
  return buffer;
}

}  // namespace tindlebox::cli
