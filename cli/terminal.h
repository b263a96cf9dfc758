// The user's terminal (/dev/tty), for prompts: secret lines read with echo off, confirmations,
// and the word-by-word display of a phrase. Whatever the terminal's settings were before a
// prompt, they are back when it ends: on return, on a thrown error, and on SIGINT, SIGTERM,
// SIGHUP or SIGQUIT, whose handler restores them before the signal ends the process as usual.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/secret.h"

namespace tindlebox::cli {

// The columns of the terminal open on `fd`, or nullopt when `fd` is no terminal.
std::optional<std::size_t> terminal_columns(int fd);
// Its rows, likewise.
std::optional<std::size_t> terminal_rows(int fd);

class Terminal {
 public:
  // The controlling terminal, or nullopt when the process has none.
  static std::optional<Terminal> open();

  Terminal(Terminal&& other) noexcept;
  Terminal& operator=(Terminal&&) = delete;
  Terminal(const Terminal&) = delete;
  ~Terminal();

  // Shows `prompt`, reads one line with echo off and returns it without the line feed. A
  // Failure for end of input before a line feed (Ctrl-D) or a line longer than `max_bytes`.
  SecretBytes read_secret_line(std::string_view prompt, std::size_t max_bytes);

  // Shows `prompt` and reads one line with echo on (a confirmation; nothing secret).
  std::string read_line(std::string_view prompt);

  // Asks `question` (which ends in "[j/N] ") until the answer is one of j, ja, y, yes (true),
  // n, nein, no or nothing (false), in any case; anything else is asked again, so that no
  // answer is taken for one it was not meant as.
  bool ask_yes_no(std::string_view question);

  // Shows `shown` (which may be a secret, e.g. one word) from the start of the current line,
  // waits for Enter with echo off, then clears every row the text took at the terminal's width
  // (a narrow terminal wraps it), so nothing of it is left on the screen. Ctrl-C while waiting
  // clears it too before the process ends.
  void show_until_enter(std::string_view shown);

  // `text` broken at spaces to the terminal's width (a message, a question, a prompt).
  void write(std::string_view text);
  // `text` as it is: a secret or a drawing, which is never copied for breaking.
  void write_raw(std::string_view text);

  // Drops what was typed and not yet read, so that it never reaches the next program.
  void discard_pending() noexcept;

 private:
  explicit Terminal(int fd) : fd_(fd) {}
  // Reads up to a line feed into `line`; false at end of input.
  bool read_raw_line(SecretBytes& line, std::size_t max_bytes, bool& too_long);
  // Discards what arrives within a moment after a hidden line (the rest of a pasted block, which
  // would otherwise reach the next prompt or the shell); true if there was any.
  bool discard_late_input();
  // Columns of the terminal, 80 if it does not say.
  std::size_t columns() const;

  int fd_;
};

}  // namespace tindlebox::cli
