// Where a command's interactive input comes from: the terminal, opened when first needed, and
// standard input, which may serve one input only (one secret file given as "-", or the phrase).
#pragma once

#include <optional>
#include <string_view>

#include "cli/terminal.h"

namespace tindlebox::cli {

class Console {
 public:
  // The terminal; a UsageError with `missing` when the process has none.
  Terminal& terminal(std::string_view missing);
  bool has_terminal();

  // Marks standard input as taken; a UsageError if it already was.
  void claim_stdin();

 private:
  bool opened_ = false;
  std::optional<Terminal> terminal_;
  bool stdin_claimed_ = false;
};

}  // namespace tindlebox::cli
