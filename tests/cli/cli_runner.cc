#include "cli/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "cli/cli_fixtures.h"

namespace tindlebox::testing {
namespace {

std::vector<char*> argv_of(const std::vector<std::string>& args, std::string& binary) {
  std::vector<char*> argv{binary.data()};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In a child before exec: the signals the tool handles at their defaults and unblocked,
// whatever the test program inherited (a background job of a script runs with SIGINT and SIGQUIT
// ignored, which the tool keeps, so Ctrl-C would not end it).
void default_signals() {
  sigset_t handled;
  sigemptyset(&handled);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    signal(s, SIG_DFL);
    sigaddset(&handled, s);
  }
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

std::string cli_binary() { return TB_CLI_BINARY; }

CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const CliOptions& options) {
  int in[2], out[2], err[2];
  // Close-on-exec, so that a tool started from another thread meanwhile holds no end of these.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  std::string binary = program;
  std::vector<char*> argv{binary.data()};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string faults = "TB_CLI_WRITE_FAULTS=" + options.write_faults.value_or("");
  int out_fd = out[1];
  if (!options.stdout_path.empty()) {
    out_fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out_fd < 0) throw std::runtime_error("open " + options.stdout_path);
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    dup2(in[0], STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    default_signals();
    signal(SIGXFSZ, SIG_DFL);
    if (options.file_size_limit) {
      const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                         static_cast<rlim_t>(*options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.unlimited_core) {
      const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_CORE, &unlimited);
    }
    if (options.write_faults) putenv(faults.data());
    if (options.run_as && (setgid(*options.run_as) != 0 || setuid(*options.run_as) != 0))
      _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (out_fd != out[1]) close(out_fd);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  (void)!write(in[1], options.stdin_text.data(), options.stdin_text.size());
  close(in[1]);

  CliResult result;
  int raw = 0;
  bool ended = false;
  if (options.when_stopped) {
    if (waitpid(pid, &raw, WUNTRACED) == pid && WIFSTOPPED(raw)) {
      options.when_stopped(pid);
    } else {
      ended = true;
    }
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  if (!ended) waitpid(pid, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  result.core_dumped = WIFSIGNALED(raw) && WCOREDUMP(raw);
  return result;
}

std::vector<std::string> screen_after(const std::string& output, unsigned short columns,
                                      unsigned short height) {
  const std::string script =
      "import sys, pyte\n"
      "screen = pyte.Screen(" +
      std::to_string(columns) + ", " + std::to_string(height) +
      ")\n"
      "pyte.ByteStream(screen).feed(sys.stdin.buffer.read())\n"
      "sys.stdout.write('\\n'.join(line.rstrip() for line in screen.display) + '\\n')\n";
  CliOptions options;
  options.stdin_text = output;
  // Debian's interpreter, which has Debian's python3-pyte (not one earlier on PATH).
  const CliResult shown = run_program("/usr/bin/python3", {"-c", script}, options);
  if (shown.status != 0) throw std::runtime_error("python3-pyte: " + shown.err);
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < shown.out.size();) {
    const std::size_t end = shown.out.find('\n', start);
    rows.push_back(shown.out.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}
std::string unwrapped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t feed =
        text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 1 : i;
    if (text[feed] == '\n' && text.compare(feed + 1, 2, "  ") == 0 && feed + 3 < text.size() &&
        text[feed + 3] != ' ') {
      out.push_back(' ');
      i = feed + 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string seamed_cli_binary() { return TB_CLI_SEAMED_BINARY; }

std::string binary_for_other_users(const std::string& binary) {
  static std::mutex mutex;
  static std::map<std::string, std::string> copies;
  static const TempDir folder;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [copy, made] =
      copies.try_emplace(binary, folder.file(std::filesystem::path(binary).filename().string()));
  if (made) {
    if (chmod(folder.path().c_str(), 0755) != 0) throw std::runtime_error("chmod " + folder.path());
    std::filesystem::copy_file(binary, copy->second);
    std::filesystem::permissions(copy->second, std::filesystem::perms(0755));
  }
  return copy->second;
}

CliResult run_cli(const std::vector<std::string>& args, const CliOptions& options) {
  const std::string binary = options.write_faults ? seamed_cli_binary() : cli_binary();
  return run_program(options.run_as ? binary_for_other_users(binary) : binary, args, options);
}

PtySession::PtySession(const std::vector<std::string>& args, bool ignore_interrupt,
                       std::optional<uid_t> run_as, unsigned short columns, unsigned short rows) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty");
  }
  at_start_ = settings();
  std::string binary = run_as ? binary_for_other_users(cli_binary()) : cli_binary();
  std::vector<char*> argv = argv_of(args, binary);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    close(slave_);
    default_signals();
    if (ignore_interrupt) signal(SIGINT, SIG_IGN);
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    if (run_as && (setgid(*run_as) != 0 || setuid(*run_as) != 0)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::read_available(int timeout_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

bool PtySession::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t found = output_.find(text, seen_);
    if (found != std::string::npos) {
      seen_ = found + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    read_available(50);
  }
}

void PtySession::type(const std::string& text) { (void)!write(master_, text.data(), text.size()); }

void PtySession::terminate() { kill(pid_, SIGTERM); }

struct termios PtySession::settings() const {
  struct termios current {};
  tcgetattr(slave_, &current);
  return current;
}

int PtySession::wait_exit() {
  int raw = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &raw, 0);
      break;
    }
    read_available(20);  // keep draining, so the tool never blocks on a full terminal
  }
  pid_ = -1;
  core_dumped_ = WIFSIGNALED(raw) && WCOREDUMP(raw);
  read_available(0);
  read_available(0);
  return decode_status(raw);
}

}  // namespace tindlebox::testing
