// Running the tindlebox executable from a test: with pipes for its standard streams and no
// controlling terminal (so every prompt must fail rather than wait), or on a pseudo-terminal
// that the test types into and whose settings it inspects while the tool runs.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tindlebox::testing {

struct CliResult {
  int status = -1;  // exit status; -1 if ended by a signal
  int signal = 0;   // the signal that ended it, or 0
  bool core_dumped = false;
  std::string out;
  std::string err;
};

struct CliOptions {
  std::string stdin_text;
  // RLIMIT_FSIZE in bytes; SIGXFSZ keeps its default action (ending the process), so the tool
  // has to ignore it itself.
  std::optional<long> file_size_limit;
  bool unlimited_core = false;  // RLIMIT_CORE unlimited, as after `ulimit -c unlimited`
  // The test build of the executable, with these planted write faults (TB_CLI_WRITE_FAULTS).
  std::optional<std::string> write_faults;
  std::string stdout_path;  // standard output to this file instead of a pipe
  // User (and group) to run as; needs root. The tool then runs from a copy another user can
  // reach (see binary_for_other_users).
  std::optional<uid_t> run_as;
  // Called once with the tool's pid if it stops itself (SIGSTOP, from a planted write fault);
  // the tool goes on when the callback sends it SIGCONT.
  std::function<void(pid_t)> when_stopped;
};

inline CliOptions with_stdin(std::string text) {
  CliOptions options;
  options.stdin_text = std::move(text);
  return options;
}

// Runs the executable with `args` in a new session, feeding `options.stdin_text`; SIGINT,
// SIGTERM, SIGHUP and SIGQUIT start at their defaults.
CliResult run_cli(const std::vector<std::string>& args, const CliOptions& options = {});

// Another program (found on PATH unless it has a slash) run the same way.
CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const CliOptions& options = {});

// The executable on a pseudo-terminal that is its controlling terminal and its standard input,
// output and error. The test keeps both ends open, so the terminal's settings can be read at any
// time, also after the tool has ended.
class PtySession {
 public:
  // The tool starts with SIGINT, SIGTERM, SIGHUP and SIGQUIT at their defaults, or with
  // `ignore_interrupt` with SIGINT ignored, as under nohup; with `run_as`
  // as that user (and group), with the core size limit raised as far as allowed.
  explicit PtySession(const std::vector<std::string>& args, bool ignore_interrupt = false,
                      std::optional<uid_t> run_as = std::nullopt, unsigned short columns = 80,
                      unsigned short rows = 24);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads the tool's output until it contains `text` (counted from where the previous wait
  // ended); false after `timeout`.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void type(const std::string& text);
  // Sends SIGTERM to the tool.
  void terminate();
  struct termios settings() const;
  bool echo_on() const { return (settings().c_lflag & ECHO) != 0; }
  // The terminal's settings before the tool started; settings() read right after the start
  // may already show the tool's own (a busy machine lets the tool reach its prompt first).
  const struct termios& settings_at_start() const { return at_start_; }

  // Waits for the tool to end; the exit status, or 128 + signal number.
  int wait_exit();
  bool core_dumped() const { return core_dumped_; }
  pid_t pid() const { return pid_; }
  // Everything the tool wrote so far (carriage returns from the terminal's output mapping
  // included).
  const std::string& output() const { return output_; }

 private:
  void read_available(int timeout_ms);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  struct termios at_start_ {};
  bool core_dumped_ = false;
  std::string output_;
  std::size_t seen_ = 0;
};

// What a terminal of `columns` × `rows` cells shows after `output` (python3-pyte), row by row.
std::vector<std::string> screen_after(const std::string& output, unsigned short columns,
                                      unsigned short rows = 24);

// `text` with the tool's own line breaks undone: a line feed (after a carriage return on a
// terminal) and the two-space indent of a continuation line become one space. For comparing
// messages whose breaks depend on the width.
std::string unwrapped(const std::string& text);

// The executable under test, and its test build with the write faults of cli/write_seam.h.
std::string cli_binary();
// A copy of `binary` that any user may run: the build folder can lie below a folder only its
// owner may enter (a home folder, mktemp -d). Made once per binary and test process, in a
// folder of its own that goes when the process ends.
std::string binary_for_other_users(const std::string& binary);
std::string seamed_cli_binary();

}  // namespace tindlebox::testing
