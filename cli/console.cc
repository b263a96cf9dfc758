/*
 * Keeps, for its users, one terminal opened on first need and a mark that standard input is taken.
 */
#include "cli/console.h"

#include <string>
#include <utility>

#include "cli/failure.h"
#include "cli/texts.h"

namespace tindlebox::cli {

bool Console::has_terminal() {
  if (!opened_) {
    // Set before the attempt, so a failed open is not tried again.
    opened_ = true;
    if (std::optional<Terminal> opened = Terminal::open()) terminal_.emplace(std::move(*opened));
  }
  return terminal_.has_value();
}

Terminal& Console::terminal(std::string_view missing) {
  if (!has_terminal()) throw UsageError(std::string(missing));
  return *terminal_;
}

void Console::claim_stdin() {
  if (stdin_claimed_) throw UsageError(std::string(text::kStdinTwice));
  stdin_claimed_ = true;
}

}  // namespace tindlebox::cli
