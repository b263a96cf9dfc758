/*
 * Lays out text for the terminal by measuring in cells instead of bytes. Outside text goes through
 * printable() first and is measured by display_width() afterwards, since the measured text must be
 * the one shown. Tables are made in two passes, all widths before the first line; fit_table()
 * first narrows the columns to the terminal and breaks the last one itself if that is not enough.
 * wrap_text() does the line breaking for records, tables and help texts. Finding the shortest
 * distinguishing id prefix is separate work, done by sorting and comparing neighbours.
 */
#include "cli/display.h"

#include <utf8proc.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <bit>
#include <ctime>
#include <numeric>
#include <utility>

#include "cli/terminal.h"

#include "text/utf8.h"

namespace tindlebox::cli {
namespace {

// Printable ASCII only: what printable() leaves as it is, one terminal cell a byte.
bool plain_ascii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below 0x20,
  // as positive ones above 0x7F. Empty text passes.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

std::string printable(std::string_view text) {
  if (plain_ascii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // decode_utf8() moves `pos` past what it read, and the loop depends on that to end.
    const char32_t cp = decode_utf8(text, pos);
    // Line feed and tab count as controls too, so a cell cannot break its table line. The second
    // range covers DEL and the C1 controls, among them U+009B, which some terminals take as the
    // start of an escape sequence.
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
  if (plain_ascii(text)) return text.size();
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decode_utf8(text, pos);
    if (cp == kInvalidCodePoint) {
      // One cell, matching the replacement character that printable() puts in the place of such a
      // byte.
      ++width;
      continue;
    }
    const int cells = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
    // Combining marks add nothing: "e" followed by U+0301 counts 1, while "日" counts 2. The test
    // also keeps a negative value from becoming a huge unsigned one.
    width += cells > 0 ? static_cast<std::size_t>(cells) : 0;
  }
  return width;
}

void append_local_time(std::string& out, std::uint64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  // Fails when the year does not fit into tm_year; the bare number of seconds is shown then.
  if (::localtime_r(&when, &local) == nullptr) {
    out += std::to_string(seconds);
    return;
  }
  const long year = local.tm_year + 1900L;
  if (year >= 1000 && year <= 9999) {
    // What strftime writes for a four-digit year, without its cost in a long list.
    const auto two = [](long value, char* at) {
      at[0] = static_cast<char>('0' + value / 10);
      at[1] = static_cast<char>('0' + value % 10);
    };
    // Exactly 16 characters with no terminating zero, hence the explicit length in append(). Each
    // pair is written at its offset: the year 2024 becomes 20 at 6 and 24 at 8. two() is right
    // only for values from 0 to 99, which the check on the year ensures for both halves.
    char shown[16] = {0, 0, '.', 0, 0, '.', 0, 0, 0, 0, ' ', 0, 0, ':', 0, 0};
    two(local.tm_mday, shown);
    two(local.tm_mon + 1, shown + 3);
    two(year / 100, shown + 6);
    two(year % 100, shown + 8);
    two(local.tm_hour, shown + 11);
    two(local.tm_min, shown + 14);
    out.append(shown, sizeof shown);
    return;
  }
  char shown[32];
  const std::size_t n = std::strftime(shown, sizeof shown, "%d.%m.%Y %H:%M", &local);
  // strftime() returns 0 when the text does not fit and leaves the buffer unspecified, so it is
  // not read in that case.
  out += n == 0 ? std::to_string(seconds) : std::string(shown, n);
}

std::string local_time(std::uint64_t seconds) {
  std::string out;
  append_local_time(out, seconds);
  return out;
}

std::size_t table_width(std::string_view text) {
  std::size_t widest = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    widest = std::max(widest, display_width(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return widest;
}

std::string format_records(const std::vector<std::vector<std::string>>& rows, std::size_t width) {
  if (rows.empty()) return {};
  const std::vector<std::string>& fields = rows.front();
  std::size_t label = 0;
  // The 2 stands for the colon and at least one space. With the fields "ID" and "Name" the label
  // is 6 cells wide, so "ID:" gets three spaces and "Name:" one.
  for (const std::string& field : fields) label = std::max(label, display_width(field) + 2);
  std::string out;
  for (std::size_t row = 1; row < rows.size(); ++row) {
    if (row > 1) out.push_back('\n');
    for (std::size_t column = 0; column < fields.size() && column < rows[row].size(); ++column) {
      out.append(fields[column]).append(":");
      out.append(label - display_width(fields[column]) - 1, ' ');
      out.append(wrap_text(printable(rows[row][column]), label, width)).append("\n");
    }
  }
  return out;
}

std::string truncate_to_width(std::string_view text, std::size_t cells) {
  if (display_width(text) <= cells) return std::string(text);
  if (cells == 0) return {};
  std::string out;
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    const std::size_t width = display_width(text.substr(start, pos - start));
    // `cells` is at least 1 here, so the subtraction cannot wrap. A wide character that would not
    // fit whole is left out, which can make the result narrower than allowed: "日本語" cut to 4 cells
    // gives "日…" with 3.
    if (used + width > cells - 1) break;  // one cell stays for the ellipsis
    out.append(text.substr(start, pos - start));
    used += width;
    (void)cp;
  }
  return out + "\u2026";
}

namespace {

bool shrinkable_last(const std::vector<std::size_t>& shrinkable, std::size_t columns) {
  return std::find(shrinkable.begin(), shrinkable.end(), columns - 1) != shrinkable.end();
}

}  // namespace

std::string fit_table(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<std::size_t>& shrinkable,
                      std::optional<std::size_t> width) {
  // Without a width, as for a pipe or file, nothing is cut.
  if (!width || rows.empty()) return format_table(rows);
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], display_width(printable(row[column])));
    }
  }
  const auto total = [&] {
    // Two spaces between neighbouring columns, none after the last; the first row must have at
    // least one column.
    return std::accumulate(widths.begin(), widths.end(), std::size_t{0}) + 2 * (widths.size() - 1);
  };
  // Takes one cell at a time from the widest shrinkable column, which evens them out. Shrinkable
  // widths 30 and 12 beside a fixed 10 total 56; for a width of 30 the first drops to 12, then
  // both shrink in turn to 8, if their headers allow it.
  while (total() > *width) {
    std::size_t widest = widths.size();
    for (const std::size_t column : shrinkable) {
      const std::size_t floor = display_width(rows.front()[column]);
      if (widths[column] <= floor) continue;
      // widths.size() stands for "none found yet". On a tie the column named earlier in
      // `shrinkable` is cut.
      if (widest == widths.size() || widths[column] > widths[widest]) widest = column;
    }
    if (widest == widths.size()) break;  // nothing left to cut: the lines wrap
    --widths[widest];
  }
  // Still too wide with every shrinkable column at its floor: the last column's text is broken
  // at spaces instead, its continuation lines under its start.
  const bool wrap_last = total() > *width && !shrinkable_last(shrinkable, widths.size());
  std::vector<std::vector<std::string>> cut;
  for (const auto& row : rows) {
    std::vector<std::string> shown;
    for (std::size_t column = 0; column < row.size(); ++column) {
      const bool last = column + 1 == widths.size();
      // The column to be wrapped keeps its full text. Columns that were not narrowed pass through
      // truncate_to_width() unchanged, since no cell is wider than its column.
      shown.push_back(wrap_last && last
                          ? printable(row[column])
                          : truncate_to_width(printable(row[column]), widths[column]));
    }
    cut.push_back(std::move(shown));
  }
  if (!wrap_last) return format_table(cut);
  // The cell at which the last column begins, separators included: widths 8, 10 and 30 total 52,
  // so it starts after 22.
  const std::size_t start = total() - widths.back();
  std::string out;
  for (const auto& row : cut) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column + 1 == row.size()) {
        out.append(wrap_text(row[column], start, *width));
      } else {
        out.append(row[column]).append(widths[column] - display_width(row[column]) + 2, ' ');
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.push_back('\n');
  }
  return out;
}

std::optional<std::size_t> output_columns() { return terminal_columns(STDOUT_FILENO); }

std::string wrap_text(std::string_view text, std::size_t indent, std::size_t width) {
  // At least 20 cells are kept even if the lines then exceed `width`: indent 28 leaves 52 of 80,
  // but at width 40 it still gets 20. Comparing with the sum avoids an unsigned subtraction below
  // zero.
  const std::size_t room = width > indent + 20 ? width - indent : 20;
  std::string out;
  std::size_t line = 0;  // cells on the current line
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const std::size_t cells = display_width(word);
    // The 1 is the space before the word: with room 20 and 15 cells used, a word of 4 fits and one
    // of 5 moves down. A word longer than the room is not split but runs over on its own line.
    if (line > 0 && line + 1 + cells > room) {
      out.append("\n").append(indent, ' ');
      line = 0;
    } else if (line > 0) {
      out.push_back(' ');
      ++line;
    }
    out.append(word);
    line += cells;
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return out;
}

namespace {

// Sorts `numbers` a byte at a time from the lowest (a stable counting sort per byte), skipping
// the bytes in which all of them agree: for 100 000 ids a few passes instead of a comparison
// sort's 1.7 million comparisons.
void sort_numbers(std::vector<std::uint64_t>& numbers) {
  // One pass can count all eight bytes in advance, because reordering the numbers does not change
  // how often a byte value occurs.
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (const std::uint64_t n : numbers) {
    for (std::size_t byte = 0; byte < 8; ++byte) ++counts[byte][(n >> (8 * byte)) & 0xFF];
  }
  std::vector<std::uint64_t> other(numbers.size());
  for (std::size_t byte = 0; byte < 8; ++byte) {
    std::array<std::size_t, 256>& count = counts[byte];
    // A count equal to the size means that all numbers share this byte. An empty list skips every
    // byte this way.
    if (std::find(count.begin(), count.end(), numbers.size()) != count.end()) continue;
    std::size_t start = 0;
    // Turns counts into start positions: 2, 0, 3 becomes 0, 2, 2. The next loop advances each
    // position as it places a number, which keeps equal bytes in their earlier order, as the
    // following passes require.
    for (std::size_t& c : count) start += std::exchange(c, start);
    for (const std::uint64_t n : numbers) other[count[(n >> (8 * byte)) & 0xFF]++] = n;
    numbers.swap(other);
  }
}

}  // namespace

std::size_t unique_prefix_length(std::span<const std::string_view> ids, std::size_t minimum) {
  // Ids that all differ in their first eight bytes are told apart by those alone: the eight
  // bytes as one number, in the order of the text, are sorted instead of the texts. Otherwise
  // the texts are.
  std::vector<std::uint64_t> heads;
  heads.reserve(ids.size());
  for (const std::string_view id : ids) {
    // A shorter id leaves fewer heads than ids, which sends the work to the text comparison below.
    if (id.size() < 8) break;
    std::uint64_t head = 0;
    // The first character ends up in the highest byte, so numeric order equals text order. The
    // cast prevents sign extension from overwriting the bytes already placed.
    for (std::size_t i = 0; i < 8; ++i) head = head << 8 | static_cast<unsigned char>(id[i]);
    heads.push_back(head);
  }
  if (heads.size() == ids.size()) {
    sort_numbers(heads);
    std::size_t length = minimum;
    bool apart = true;
    for (std::size_t i = 1; i < heads.size() && apart; ++i) {
      const std::uint64_t differ = heads[i - 1] ^ heads[i];
      apart = differ != 0;
      if (apart)
        length = std::max(length, static_cast<std::size_t>(std::countl_zero(differ) / 8 + 1));
    }
    if (apart) return length;
  }
  std::vector<std::string_view> sorted(ids.begin(), ids.end());
  std::sort(sorted.begin(), sorted.end());
  std::size_t length = minimum;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const std::string_view a = sorted[i - 1];
    const std::string_view b = sorted[i];
    // Equal ids cannot be told apart at any length and must not raise the result.
    if (a == b) continue;
    std::size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    // Can exceed the shorter id: "ab" and "abc" give 3.
    length = std::max(length, common + 1);
  }
  return length;
}

std::size_t unique_prefix_length(const std::vector<std::string>& ids, std::size_t minimum) {
  const std::vector<std::string_view> views(ids.begin(), ids.end());  // no copy of the ids
  return unique_prefix_length(views, minimum);
}

// Must have seen every cell before the first write(), which subtracts the cell's width from the
// column's and would wrap around for a wider one.
void TableLayout::measure(std::size_t column, std::string_view cell) {
  const std::size_t width = plain_ascii(cell) ? cell.size() : display_width(printable(cell));
  widths_[column] = std::max(widths_[column], width);
}

void TableLayout::write(std::string& out, std::size_t column, std::string_view cell) {
  std::size_t width = cell.size();
  if (plain_ascii(cell)) {
    out += cell;
  } else {
    converted_ = printable(cell);
    width = display_width(converted_);
    out += converted_;
  }
  // The last column gets no padding, so lines do not end in fill spaces.
  if (column + 1 < widths_.size()) {
    out.append(widths_[column] - width + 2, ' ');
  } else {
    out.push_back('\n');
  }
}

std::string format_table(const std::vector<std::vector<std::string>>& rows) {
  return format_table(
      rows.size(), rows.empty() ? 0 : rows.front().size(),
      [&](std::size_t row, std::size_t column) -> std::string_view { return rows[row][column]; });
}

}  // namespace tindlebox::cli
