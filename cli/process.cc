// The state the handler uses lives in plain static storage and is changed only with the
// handled signals blocked, so the handler never sees it half written; the handler itself uses
// only async-signal-safe calls (tcflush, tcsetattr, write, unlink, sigaction, raise).
#include "cli/process.h"

#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace tindlebox::cli {
namespace {

constexpr std::array<int, 4> kHandledSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t g_restore_active = 0;
int g_restore_fd = -1;
struct termios g_restore_settings;
const char* g_restore_text = "";
std::size_t g_restore_length = 0;

volatile sig_atomic_t g_temporary_active = 0;
char g_temporary_path[PATH_MAX + 1];

extern "C" void clean_up_and_reraise(int signal_number) {
  if (g_restore_active != 0) {
    // What was typed at the interrupted prompt is dropped while echo is still off. TCSAFLUSH
    // alone empties only the line discipline's buffer: keys the kernel has not handed to it yet
    // (it does so later, from a worker thread) would be echoed once echo is back on, and read
    // by the shell. tcflush drops those too.
    ::tcflush(g_restore_fd, TCIFLUSH);
    ::tcsetattr(g_restore_fd, TCSAFLUSH, &g_restore_settings);
    (void)!::write(g_restore_fd, g_restore_text, g_restore_length);
    g_restore_active = 0;
  }
  if (g_temporary_active != 0) {
    ::unlink(g_temporary_path);
    g_temporary_active = 0;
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

sigset_t handled_set() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kHandledSignals) sigaddset(&set, s);
  return set;
}

bool g_held = false;
sigset_t g_before_held;

}  // namespace

void harden_process() noexcept {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const struct rlimit no_core { 0, 0 };
  ::setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction action {};
  action.sa_handler = clean_up_and_reraise;
  sigemptyset(&action.sa_mask);
  for (const int s : kHandledSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kHandledSignals) {
    struct sigaction previous {};
    ::sigaction(s, nullptr, &previous);
    // A signal the caller of the tool chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

SignalsBlocked::SignalsBlocked() noexcept {
  const sigset_t set = handled_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsBlocked::~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void hold_signals_to_the_end() noexcept {
  if (g_held) return;
  const sigset_t set = handled_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &g_before_held);
  g_held = true;
}

void release_held_signals() noexcept {
  if (!g_held) return;
  g_held = false;
  ::pthread_sigmask(SIG_SETMASK, &g_before_held, nullptr);
}

bool end_held_signals() noexcept {
  if (!g_held) return false;
  const sigset_t set = handled_set();
  const struct timespec now { 0, 0 };
  bool came = false;
  while (::sigtimedwait(&set, nullptr, &now) > 0) came = true;
  return came;
}

void set_terminal_restore(int fd, const struct termios& settings, std::string_view text) noexcept {
  const SignalsBlocked blocked;
  g_restore_fd = fd;
  g_restore_settings = settings;
  g_restore_text = text.data();
  g_restore_length = text.size();
  g_restore_active = 1;
}

void clear_terminal_restore() noexcept {
  const SignalsBlocked blocked;
  g_restore_active = 0;
}

void set_temporary_file(const char* path) noexcept {
  const SignalsBlocked blocked;
  const std::size_t length = std::strlen(path);
  if (length > PATH_MAX) return;
  std::memcpy(g_temporary_path, path, length + 1);
  g_temporary_active = 1;
}

void clear_temporary_file() noexcept {
  const SignalsBlocked blocked;
  g_temporary_active = 0;
}

}  // namespace tindlebox::cli
