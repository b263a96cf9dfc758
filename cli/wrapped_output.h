// Messages, questions, hints and help for a person, broken by the tool at spaces to the width
// of where they go (the terminal's columns, 80 for a pipe or a file), so that the terminal
// never breaks a word or an id in two. Tables, JSON documents and secrets are written as
// they are (output.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tindlebox::cli {

// `text` with every line wider than `width` cells broken at spaces; continuation lines are
// indented two cells beyond the line's own indentation, or under the value of a line
// "Label:   value" (a one-word label, then two spaces or more). A word wider than the room left (an
// id on a narrow terminal) starts a line of its own and is never cut. Lines that fit, and
// the spaces that end a prompt, stay as they are.
std::string fit_lines(std::string_view text, std::size_t width);

// The columns to break text for on `fd`: the terminal's, 80 when it is none.
std::size_t text_columns(int fd);

// Standard output or standard error, broken to its width (as print and print_error).
void print_text(std::string_view text);
void print_error_text(std::string_view text) noexcept;

}  // namespace tindlebox::cli
