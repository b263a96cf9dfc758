#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

#include "cli/failure.h"
#include "cli/texts.h"

namespace tindlebox::cli {

bool write_all(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void print(std::string_view text) {
  if (!write_all(STDOUT_FILENO, text)) throw Failure(std::string(text::kStdoutFailed));
}

void print_error(std::string_view text) noexcept { (void)write_all(STDERR_FILENO, text); }

}  // namespace tindlebox::cli
