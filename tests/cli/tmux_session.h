// The executable in a tmux window of a given size, as a person sees it: the test types into it
// and reads the window back, both as the rows the terminal shows and with the rows that the
// terminal itself wrapped joined again (so a line the tool wrote too wide shows as one row
// wider than the window). Each session has its own tmux server, ended with the session.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"

namespace tindlebox::testing {

class TmuxSession {
 public:
  TmuxSession(const std::vector<std::string>& args, unsigned columns, unsigned rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Waits until the window's history holds `text` `count` times; false after `timeout`.
  bool wait_for(const std::string& text, std::size_t count = 1,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Types `text` literally, then Enter when `enter`.
  void type(const std::string& text, bool enter = true);
  // Waits for the tool to end; its exit status (128 + N for signal N, as the shell gives it),
  // or -1 after `timeout`.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Everything the window showed, scrolled-off rows included: as the terminal's rows, or with
  // the rows it wrapped joined into the lines the tool wrote. Trailing spaces removed.
  std::vector<std::string> rows() const;
  std::vector<std::string> lines() const;
  std::string text() const;  // lines() joined with line feeds

  unsigned columns() const { return columns_; }

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  std::vector<std::string> capture(bool joined) const;

  TempDir dir_;
  std::string socket_;
  unsigned columns_;
};

// Cells a line takes on the terminal (UTF-8; the tool's texts have no wide characters).
std::size_t cells(const std::string& line);

}  // namespace tindlebox::testing
