// Echo is switched off with termios on the terminal itself; canonical mode stays on, so the
// kernel's line editing (backspace, Ctrl-U) works while nothing is shown, and ISIG stays on, so
// Ctrl-C still interrupts. The settings to restore and the text that clears the screen are handed
// to the tool's signal handler (process.h) for as long as echo is off.
#include "cli/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/process.h"
#include "cli/texts.h"
#include "cli/wrapped_output.h"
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
    // As the signal handler does (process.cc): also the input not yet in the line discipline
    // is dropped before echo is back on, not only what TCSAFLUSH reaches.
    ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    clear_terminal_restore();
  }

  int fd_;
  struct termios saved_ {};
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

void Terminal::write(std::string_view text) { write_raw(fit_lines(text, columns())); }

void Terminal::write_raw(std::string_view text) {
  if (!write_all(fd_, text)) throw Failure(std::string(text::kTerminalFailed));
}

void Terminal::discard_pending() noexcept { ::tcflush(fd_, TCIFLUSH); }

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
  bool late = false;
  bool complete = false;
  bool too_long = false;
  {
    // Echo goes off before the prompt appears: whatever is typed once the prompt is visible is
    // never shown.
    const EchoOff quiet(fd_, "\n");
    write(prompt);
    complete = read_raw_line(line, max_bytes, too_long);
    if (complete && discard_late_input()) late = true;
  }
  write("\n");  // the user's Enter was not echoed
  if (late) write(text::kLateInputDiscarded);
  if (!complete) throw Failure(std::string(text::kInputEnded));
  if (too_long) throw Failure(text::input_too_long(max_bytes));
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

bool Terminal::ask_yes_no(std::string_view question) {
  for (;;) {
    std::string answer = read_line(question);
    for (char& c : answer) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (answer == "j" || answer == "ja" || answer == "y" || answer == "yes") return true;
    if (answer.empty() || answer == "n" || answer == "nein" || answer == "no") return false;
    write(text::kAnswerYesOrNo);
  }
}

std::optional<std::size_t> terminal_columns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return size.ws_col == 0 ? 80 : size.ws_col;
}

std::size_t Terminal::columns() const { return text_columns(fd_); }

std::optional<std::size_t> terminal_rows(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return size.ws_row == 0 ? 24 : size.ws_row;
}

bool Terminal::discard_late_input() {
  constexpr int kQuietMilliseconds = 100;
  bool discarded = false;
  for (;;) {
    pollfd ready{fd_, POLLIN, 0};
    const int n = ::poll(&ready, 1, kQuietMilliseconds);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (ready.revents & POLLIN) == 0) return discarded;
    ::tcflush(fd_, TCIFLUSH);
    discarded = true;
  }
}

void Terminal::show_until_enter(std::string_view shown) {
  SecretBytes ignored;
  bool too_long = false;
  bool complete = false;
  // The rows above the last one that the text takes, at the width now and (should the window
  // change while it is shown) at the width when it is cleared; the larger number is cleared,
  // from the first row to the end of the screen.
  const std::size_t cells = display_width(shown);
  const auto rows_above = [cells](std::size_t width) {
    return cells == 0 ? 0 : (cells - 1) / width;
  };
  const std::size_t before = rows_above(columns());
  const auto clear_text = [](std::size_t rows) {
    std::string out = "\r";
    if (rows > 0) out += "\033[" + std::to_string(rows) + "A";
    out += "\033[J";
    return out;
  };
  const std::string clear_on_signal = clear_text(before);
  {
    const EchoOff quiet(fd_, clear_on_signal);
    struct ClearOnExit {
      Terminal& terminal;
      std::size_t before;
      const decltype(rows_above)& rows;
      const decltype(clear_text)& text;
      ~ClearOnExit() {
        const std::size_t after = rows(terminal.columns());
        (void)write_all(terminal.fd_, text(before > after ? before : after));
      }
    } clear{*this, before, rows_above, clear_text};
    write_raw(kClearLine);
    write_raw(shown);
    complete = read_raw_line(ignored, 64, too_long);
  }
  if (!complete) throw Failure(std::string(text::kInputEnded));
}

}  // namespace tindlebox::cli
