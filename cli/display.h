// Turning vault data into text for the terminal: names and chain profiles from a file are
// outside input, so control characters in them are shown as U+FFFD instead of reaching the
// terminal (where an escape sequence could rewrite the screen); column widths count the cells
// a character takes; times are local.
#pragma once

#include <cstdint>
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

// A table with one header row and left-aligned columns separated by two spaces; every cell is
// passed through printable().
std::string format_table(const std::vector<std::vector<std::string>>& rows);

}  // namespace tindlebox::cli
