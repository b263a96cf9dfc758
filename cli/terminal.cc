// Echo is switched off with termios on the terminal itself; canonical mode stays on, so the
// kernel's line editing (backspace, Ctrl-U) works while nothing is shown, and ISIG stays on, so
// Ctrl-C still interrupts. The settings to restore and the text that clears the screen are handed
// to the tool's signal handler (process.h) for as long as echo is off.
#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/failure.h"
#include "cli/output.h"
#include "cli/process.h"
#include "cli/texts.h"
#include "platform/wipe.h"

namespace tindlebox::cli {
namespace {

constexpr std::string_view kClearLine = "\r\033[2K";

// Echo off on `fd` for the guard's lifetime; meanwhile a handled signal restores it.
class EchoOff {
 public:
  EchoOff(int fd, std::string_view interrupt_text) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) throw Failure(std::string(text::kTerminalFailed));
    set_terminal_restore(fd_, saved_, interrupt_text);
    struct termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    if (::tcsetattr(fd_, TCSAFLUSH, &quiet) != 0) {
      restore();
      throw Failure(std::string(text::kTerminalFailed));
    }
  }
  ~EchoOff() { restore(); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  void restore() noexcept {
    ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    clear_terminal_restore();
  }

  int fd_;
  struct termios saved_ {};
};

// Clears the current line when the scope ends, however it ends.
struct ClearLineOnExit {
  int fd;
  ~ClearLineOnExit() { (void)write_all(fd, kClearLine); }
};

}  // namespace

std::optional<Terminal> Terminal::open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (::isatty(fd) == 0) {
    ::close(fd);
    return std::nullopt;
  }
  return Terminal(fd);
}

Terminal::Terminal(Terminal&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Terminal::~Terminal() {
  if (fd_ >= 0) ::close(fd_);
}

void Terminal::write(std::string_view text) {
  if (!write_all(fd_, text)) throw Failure(std::string(text::kTerminalFailed));
}

bool Terminal::read_raw_line(SecretBytes& line, std::size_t max_bytes, bool& too_long) {
  too_long = false;
  line.clear();
  line.reserve(max_bytes);
  // One byte per read: the terminal delivers a line at a time anyway, and nothing beyond the
  // line feed is taken from it.
  char byte = 0;
  struct WipeByte {
    char& byte;
    ~WipeByte() { secure_wipe(&byte, 1); }
  } wipe_byte{byte};
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(std::string(text::kTerminalFailed));
    }
    if (n == 0) return false;
    if (byte == '\n') return true;
    if (line.size() < max_bytes) {
      line.push_back(static_cast<std::uint8_t>(byte));
    } else {
      too_long = true;
    }
  }
}

SecretBytes Terminal::read_secret_line(std::string_view prompt, std::size_t max_bytes) {
  SecretBytes line;
  bool complete = false;
  bool too_long = false;
  {
    // Echo goes off before the prompt appears: whatever is typed once the prompt is visible is
    // never shown.
    const EchoOff quiet(fd_, "\n");
    write(prompt);
    complete = read_raw_line(line, max_bytes, too_long);
  }
  write("\n");  // the user's Enter was not echoed
  if (!complete) throw Failure(std::string(text::kInputEnded));
  if (too_long) throw Failure(std::string(text::kInputTooLong));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Terminal::read_line(std::string_view prompt) {
  write(prompt);
  SecretBytes line;
  bool too_long = false;
  if (!read_raw_line(line, 256, too_long)) {
    write("\n");
    throw Failure(std::string(text::kInputEnded));
  }
  return std::string(line.begin(), line.end());
}

void Terminal::show_until_enter(std::string_view shown) {
  SecretBytes ignored;
  bool too_long = false;
  bool complete = false;
  {
    const EchoOff quiet(fd_, kClearLine);
    const ClearLineOnExit clear{fd_};
    write(kClearLine);
    write(shown);
    complete = read_raw_line(ignored, 64, too_long);
  }
  if (!complete) throw Failure(std::string(text::kInputEnded));
}

}  // namespace tindlebox::cli
