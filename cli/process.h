// What the tool sets up before anything else: no core dumps (a dump taken during `reveal`
// would hold the data key, the names and the words), SIGXFSZ ignored (a write beyond the file
// size limit then fails with a message instead of killing the process with the temporary file
// left behind), and one handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT that restores the
// terminal, removes the temporary file and then ends the process by the same signal.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace tindlebox::cli {

void harden_process() noexcept;

// While set, a handled signal first restores `settings` on `fd` and writes `text` there.
// `text` must stay valid until cleared.
void set_terminal_restore(int fd, const struct termios& settings, std::string_view text) noexcept;
void clear_terminal_restore() noexcept;

// While set, a handled signal first removes the file at `path` (copied; at most PATH_MAX bytes).
void set_temporary_file(const char* path) noexcept;
void clear_temporary_file() noexcept;

// Blocks the handled signals for its lifetime: for a step that must not be cut in two (a file
// made and its name not yet registered). A signal that comes meanwhile is acted on at the end.
class SignalsBlocked {
 public:
  SignalsBlocked() noexcept;
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// From a change's rename on, the handled signals stay blocked until the process ends: once the
// change is in the vault, the outcome is printed and the status says so, even if a signal came
// meanwhile. end_held_signals, at the end of main, drops such a signal (the process ends anyway);
// it returns whether one came.
void hold_signals_to_the_end() noexcept;
bool end_held_signals() noexcept;
// Undoes hold_signals_to_the_end when the rename failed after all: a signal that came meanwhile
// then ends the process as usual.
void release_held_signals() noexcept;

}  // namespace tindlebox::cli
