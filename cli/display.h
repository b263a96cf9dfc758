// Turning vault data into text for the terminal: names and chain profiles from a file are
// outside input, so control characters in them are shown as U+FFFD instead of reaching the
// terminal (where an escape sequence could rewrite the screen); column widths count the cells
// a character takes; times are local.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::cli {

// `text` with every C0 and C1 control character, DEL and invalid UTF-8 byte replaced by U+FFFD.
std::string printable(std::string_view text);

// Terminal cells that the (printable) text takes: two for East Asian wide characters, none for
// combining marks.
std::size_t display_width(std::string_view text);

// "TT.MM.JJJJ HH:MM" in the local time zone.
std::string local_time(std::uint64_t seconds);
// The same appended to `out`.
void append_local_time(std::string& out, std::uint64_t seconds);

// A table of rows of the same length, one header row and left-aligned columns separated by two
// spaces; every cell is passed through printable().
std::string format_table(const std::vector<std::vector<std::string>>& rows);

// The two passes format_table makes over the cells, the widths and then the lines: a cell of
// printable ASCII is shown as it is and takes a cell a byte, so only the others are converted,
// one at a time.
class TableLayout {
 public:
  explicit TableLayout(std::size_t columns) : widths_(columns, 0) {}
  void measure(std::size_t column, std::string_view cell);
  // Appends `cell` and what follows it on its line: the spaces up to the next column, or the
  // line feed after the last.
  void write(std::string& out, std::size_t column, std::string_view cell);

 private:
  std::vector<std::size_t> widths_;
  std::string converted_;
};

// The table of format_table from `cell(row, column)`, a view of each cell (row 0 the header),
// `rows` rows of `columns` cells, handed to `line(text)` a line at a time with its line feed,
// so that a long one never stands whole in memory. Each cell is asked for twice; the cells need
// not be strings of their own.
template <class Cell, class Line>
void table_lines(std::size_t rows, std::size_t columns, const Cell& cell, const Line& line) {
  if (columns == 0) return;
  TableLayout layout(columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      layout.measure(column, cell(row, column));
    }
  }
  std::string text;
  for (std::size_t row = 0; row < rows; ++row) {
    text.clear();
    for (std::size_t column = 0; column < columns; ++column) {
      layout.write(text, column, cell(row, column));
    }
    line(std::string_view(text));
  }
}

// The same table as one text.
template <class Cell>
std::string format_table(std::size_t rows, std::size_t columns, const Cell& cell) {
  std::string out;
  table_lines(rows, columns, cell, [&](std::string_view text) { out += text; });
  return out;
}

// The widest line of `text`, in cells.
std::size_t table_width(std::string_view text);

// The rows of format_table (the first one the field names) as one block per further row,
// "field: value" a line, the values aligned and broken at spaces to `width` cells; a blank line
// between blocks. Every value is passed through printable().
std::string format_records(const std::vector<std::vector<std::string>>& rows, std::size_t width);

// `text` cut to at most `cells` terminal cells, ending in "…" when it was cut.
std::string truncate_to_width(std::string_view text, std::size_t cells);

// The table of format_table, made to fit `width` cells when given: the columns named in
// `shrinkable` are cut (widest first, each to no less than its header) until every line fits;
// if that is not enough, the last column's text (unless shrinkable) is broken at spaces, its
// continuation lines starting under it.
std::string fit_table(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<std::size_t>& shrinkable, std::optional<std::size_t> width);

// The columns of standard output when it is a terminal; nullopt for a pipe or a file, whose
// lines are never cut.
std::optional<std::size_t> output_columns();

// `text` broken at spaces into lines that end by column `width` when they start at column
// `indent`; continuation lines start with `indent` spaces. No line feed at the end.
std::string wrap_text(std::string_view text, std::size_t indent, std::size_t width = 80);

// The shortest prefix length, at least `minimum`, at which the `ids` differ from each other
// (ids that are equal in full stay equal).
std::size_t unique_prefix_length(std::span<const std::string_view> ids, std::size_t minimum = 8);
std::size_t unique_prefix_length(const std::vector<std::string>& ids, std::size_t minimum = 8);

}  // namespace tindlebox::cli
