// What the tool sets up before anything else: no core dumps (a dump taken during `reveal`
// would hold the data key, the names and the words), SIGXFSZ ignored (a write beyond the file
// size limit then fails with a message instead of killing the process with the temporary file
// left behind), and one handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT that restores the
// terminal, removes the temporary file and then ends the process by the same signal.
#pragma once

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

}  // namespace tindlebox::cli
