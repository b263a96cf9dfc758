#include "cli/display.h"

#include <utf8proc.h>

#include <algorithm>
#include <ctime>

#include "text/utf8.h"

namespace tindlebox::cli {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (cp == kInvalidCodePoint || control) {
      out += "\uFFFD";
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decode_utf8(text, pos);
    if (cp == kInvalidCodePoint) {
      ++width;
      continue;
    }
    const int cells = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
    width += cells > 0 ? static_cast<std::size_t>(cells) : 0;
  }
  return width;
}

std::string local_time(std::uint64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return std::to_string(seconds);
  char out[32];
  const std::size_t n = std::strftime(out, sizeof out, "%d.%m.%Y %H:%M", &local);
  return n == 0 ? std::to_string(seconds) : std::string(out, n);
}

std::string format_table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    std::vector<std::string> shown;
    for (std::size_t column = 0; column < row.size(); ++column) {
      shown.push_back(printable(row[column]));
      if (widths.size() <= column) widths.push_back(0);
      widths[column] = std::max(widths[column], display_width(shown.back()));
    }
    cells.push_back(std::move(shown));
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
      line += row[column];
      if (column + 1 < row.size()) {
        line.append(widths[column] - display_width(row[column]) + 2, ' ');
      }
    }
    out += line;
    out.push_back('\n');
  }
  return out;
}

}  // namespace tindlebox::cli
