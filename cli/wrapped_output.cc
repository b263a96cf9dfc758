#include "cli/wrapped_output.h"

#include <unistd.h>

#include "cli/display.h"
#include "cli/output.h"
#include "cli/terminal.h"
#include "text/utf8.h"

namespace tindlebox::cli {
namespace {

constexpr std::size_t kContinuationIndent = 2;

std::string fit_line(std::string_view line, std::size_t width) {
  if (display_width(line) <= width) return std::string(line);
  const std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return std::string(line);
  std::size_t indent = lead + kContinuationIndent;
  // "Label:   value": continuation lines under the value.
  if (const std::size_t colon = line.find(":  "); colon != std::string_view::npos) {
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    if (value != std::string_view::npos &&
        line.substr(0, colon).find(' ') == std::string_view::npos) {
      indent = display_width(line.substr(0, value));
    }
  }
  if (indent * 2 > width) indent = kContinuationIndent;
  std::string out;
  std::string_view rest = line;
  bool first = true;
  while (display_width(rest) + (first ? 0 : indent) > width) {
    // The last space at which the piece before it still fits; none: the first space after the
    // word (which then overflows on a line of its own). Spaces of the indentation and those
    // that only end the line are no place to break.
    std::size_t pos = first ? lead : 0;
    std::size_t cells = (first ? 0 : indent) + pos;  // the leading spaces, a cell each
    std::size_t cut = std::string_view::npos;
    while (pos < rest.size()) {
      const std::size_t start = pos;
      (void)decode_utf8(rest, pos);
      if (rest[start] == ' ' && rest.find_first_not_of(' ', start) != std::string_view::npos) {
        if (cells <= width) {
          cut = start;
        } else {
          if (cut == std::string_view::npos) cut = start;
          break;
        }
      }
      cells += display_width(rest.substr(start, pos - start));
    }
    if (cut == std::string_view::npos) break;
    std::string_view piece = rest.substr(0, cut);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!first) out.append("\n").append(indent, ' ');
    out.append(piece);
    rest.remove_prefix(cut);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    first = false;
  }
  if (!first) out.append("\n").append(indent, ' ');
  out.append(rest);
  return out;
}

}  // namespace

std::string fit_lines(std::string_view text, std::size_t width) {
  std::string out;
  for (;;) {
    const std::size_t end = text.find('\n');
    out += fit_line(text.substr(0, end), width);
    if (end == std::string_view::npos) return out;
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
}

std::size_t text_columns(int fd) { return terminal_columns(fd).value_or(80); }

void print_text(std::string_view text) { print(fit_lines(text, text_columns(STDOUT_FILENO))); }

void print_error_text(std::string_view text) noexcept {
  try {
    print_error(fit_lines(text, text_columns(STDERR_FILENO)));
  } catch (...) {
    print_error(text);  // out of memory: unbroken is better than nothing
  }
}

}  // namespace tindlebox::cli
