// Writing to standard output, standard error and terminals with write(2), bypassing stdio: a
// secret written this way never sits in a stdio buffer that nobody wipes.
#pragma once

#include <string>
#include <string_view>

namespace tindlebox::cli {

// Writes all of `text` to `fd`, retrying after short writes and EINTR. False if the descriptor
// refuses it (a closed pipe, a full disk); the caller decides whether that matters.
bool write_all(int fd, std::string_view text) noexcept;

// Standard output; a Failure if it cannot be written, since the output is the command's result.
void print(std::string_view text);

// Text for standard output, printed a piece at a time as it is written: a long document (the
// JSON list of a large vault) never stands whole in memory. It takes what json::ObjectWriter
// writes (push_back and insert at end()); finish() prints the rest. Not for secrets: the pieces
// are not wiped.
class PiecewiseOutput {
 public:
  PiecewiseOutput() { buffer_.reserve(kPieceBytes); }

  // Single characters come between the texts (quotes, commas, digits): the piece is checked
  // for its size only when a text is added.
  void push_back(char c) { buffer_.push_back(c); }
  std::string::iterator end() { return buffer_.end(); }
  template <class Iterator>
  void insert(std::string::iterator /*at the end*/, Iterator first, Iterator last) {
    buffer_.append(first, last);
    if (buffer_.size() >= kPieceBytes) flush();
  }
  void finish() { flush(); }

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  void flush() {
    print(buffer_);
    buffer_.clear();
  }
  std::string buffer_;
};

// Standard error; best effort (there is nowhere left to report a failure to).
void print_error(std::string_view text) noexcept;

}  // namespace tindlebox::cli
