// Echo is switched off with termios on the terminal itself; canonical mode stays on, so the
// kernel's line editing (backspace, Ctrl-U) works while nothing is shown, and ISIG stays on, so
// Ctrl-C still interrupts. The settings to restore and the text that clears the screen are kept
// in plain static storage for the signal handler, which may use only async-signal-safe calls
// (tcsetattr, write, sigaction, raise).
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
#include "cli/texts.h"
#include "platform/wipe.h"

namespace tindlebox::cli {
namespace {

constexpr std::array<int, 4> kRestoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::string_view kClearLine = "\r\033[2K";

volatile std::sig_atomic_t g_restore_active = 0;
int g_restore_fd = -1;
struct termios g_restore_settings;
const char* g_interrupt_text = "";
std::size_t g_interrupt_length = 0;

extern "C" void restore_and_reraise(int signal_number) {
  if (g_restore_active != 0) {
    ::tcsetattr(g_restore_fd, TCSAFLUSH, &g_restore_settings);
    (void)!::write(g_restore_fd, g_interrupt_text, g_interrupt_length);
    g_restore_active = 0;
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Delivered once this handler returns, with the default action: the process ends by the
  // signal, and the shell sees exactly that. Should it not be raised, the process ends all the
  // same, with the status a shell gives a process ended by that signal.
  if (::raise(signal_number) != 0) ::_exit(128 + signal_number);
}

// Echo off on `fd` for the guard's lifetime, with the handlers above installed meanwhile.
class EchoOff {
 public:
  EchoOff(int fd, std::string_view interrupt_text) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) throw Failure(std::string(text::kTerminalFailed));
    g_restore_fd = fd_;
    g_restore_settings = saved_;
    g_interrupt_text = interrupt_text.data();
    g_interrupt_length = interrupt_text.size();
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (const int s : kRestoringSignals) sigaddset(&action.sa_mask, s);
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
      ::sigaction(kRestoringSignals[i], nullptr, &previous_[i]);
      // A signal the caller of the tool chose to ignore (nohup) stays ignored.
      if (previous_[i].sa_handler == SIG_IGN) continue;
      ::sigaction(kRestoringSignals[i], &action, nullptr);
    }
    g_restore_active = 1;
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
    g_restore_active = 0;
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
      ::sigaction(kRestoringSignals[i], &previous_[i], nullptr);
    }
  }

  int fd_;
  struct termios saved_ {};
  std::array<struct sigaction, kRestoringSignals.size()> previous_{};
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
