/*
 * Runs the tool in a detached tmux window of a fixed size and reads back what the window shows.
 * The constructor starts a tmux server on a socket in the session's own directory; the window's
 * shell runs the tool and then prints an end line with its status. Typing and capturing are
 * separate tmux commands sent to that socket, and the waits capture again every 20 ms until the
 * text or the end line is there or the time is up.
 */
#include "cli/tmux_session.h"

#include <stdexcept>
#include <thread>

#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

// What the window's shell writes when the tool has ended, before its status.
const std::string kEndLine = "tmux-test-end ";

// The lines of `text` without trailing spaces, and without the closing line of the shell.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // With position 0, rfind matches only at the start of the line. If the tool's last output had
    // no line feed, the end text follows it on the same line and the line is kept.
    if (line.rfind(kEndLine, 0) != 0) out.push_back(std::move(line));
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  // Empty lines between others stay; those at the end, such as unused rows of the window, are
  // gone.
  return out;
}

// The search moves on by one byte, so overlapping matches count: "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

std::size_t cells(const std::string& line) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped: "ö" is C3 B6, and only C3
  // counts.
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

TmuxSession::TmuxSession(const std::vector<std::string>& args, unsigned columns, unsigned rows)
    : socket_(dir_.file("tmux")), columns_(columns) {
  // No status line (the window gets every row), and history enough for a whole help text. The
  // window's shell runs the tool, then writes its status and waits (the window stays).
  write_bytes(dir_.file("tmux.conf"), "set -g status off\nset -g history-limit 5000\n");
  // The "sh" after the script becomes $0, and what follows becomes "$@", so arguments with spaces
  // reach the tool unchanged.
  std::vector<std::string> command{"-u",
                                   "-S",
                                   socket_,
                                   "-f",
                                   dir_.file("tmux.conf"),
                                   "new-session",
                                   "-d",
                                   "-x",
                                   std::to_string(columns),
                                   "-y",
                                   std::to_string(rows),
                                   "--",
                                   "/bin/sh",
                                   "-c",
                                   "\"$@\"; echo " + kEndLine + "$?; exec sleep 600",
                                   "sh",
                                   "/usr/bin/env",
                                   "LC_ALL=C.UTF-8",
                                   "TERM=tmux-256color",
                                   cli_binary()};
  command.insert(command.end(), args.begin(), args.end());
  tmux(command);
}

TmuxSession::~TmuxSession() {
  try {
    // A destructor must not throw, and the server may already be gone. The members still exist
    // here, so the socket path is valid.
    tmux({"-S", socket_, "kill-server"});
  } catch (...) {
  }
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
  const CliResult result = run_program("tmux", args);
  if (result.status != 0) throw std::runtime_error("tmux: " + result.err);
  return result.out;
}

std::vector<std::string> TmuxSession::capture(bool joined) const {
  // The first -S names the server's socket, the second the first line to capture; "-" is the start
  // of the history.
  std::vector<std::string> args{"-S", socket_, "capture-pane", "-p", "-S", "-"};
  if (joined) args.emplace_back("-J");
  return split_lines(tmux(args));
}

std::vector<std::string> TmuxSession::rows() const { return capture(false); }
std::vector<std::string> TmuxSession::lines() const { return capture(true); }

std::string TmuxSession::text() const {
  std::string out;
  for (const std::string& line : lines()) out += line + "\n";
  return out;
}

bool TmuxSession::wait_for(const std::string& text, std::size_t count,
                           std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The whole history is counted, so waiting for a prompt's second appearance needs a count of
    // 2.
    if (occurrences(this->text(), text) >= count) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TmuxSession::type(const std::string& text, bool enter) {
  // With -l a text such as "Enter" is typed as letters; the key itself therefore needs its own
  // command.
  if (!text.empty()) tmux({"-S", socket_, "send-keys", "-l", text});
  if (enter) tmux({"-S", socket_, "send-keys", "Enter"});
}

int TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The capture is read directly because split_lines would drop the end line.
    const std::string shown = tmux({"-S", socket_, "capture-pane", "-p", "-J", "-S", "-"});
    const std::size_t at = shown.rfind(kEndLine);
    if (at != std::string::npos && at + kEndLine.size() < shown.size()) {
      // stoi stops at the first character that is no digit, so rows below the status do no harm.
      return std::stoi(shown.substr(at + kEndLine.size()));
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tindlebox::testing
