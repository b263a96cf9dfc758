// Writing to standard output, standard error and terminals with write(2), bypassing stdio: a
// secret written this way never sits in a stdio buffer that nobody wipes.
#pragma once

#include <string_view>

namespace tindlebox::cli {

// Writes all of `text` to `fd`, retrying after short writes and EINTR. False if the descriptor
// refuses it (a closed pipe, a full disk); the caller decides whether that matters.
bool write_all(int fd, std::string_view text) noexcept;

// Standard output; a Failure if it cannot be written, since the output is the command's result.
void print(std::string_view text);

// Standard error; best effort (there is nowhere left to report a failure to).
void print_error(std::string_view text) noexcept;

}  // namespace tindlebox::cli
