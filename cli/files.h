// Reading files the commands are given, and the German text of a system error.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/file_memory.h"
#include "platform/secret.h"

namespace tindlebox::cli {

// "<path>: <German reason for errno>".
std::string file_error(std::string_view path, int error_number);

// Standard input's descriptor for "-", otherwise the file opened for reading; a Failure if it
// cannot be opened. Close with close_input.
int open_input(const std::string& path);
void close_input(int fd, const std::string& path) noexcept;

// The bytes of the vault file open on `fd` (`name` for messages), at most `max_bytes` plus one
// (so that an over-long file still reaches the library's own size check). A Failure if it
// cannot be read.
FileBytes read_vault_file(int fd, const std::string& name, std::size_t max_bytes);

// What a file held, kept as the SHA-256 of each 1 MiB piece: enough to tell later, reading the
// file piece by piece, whether it still holds exactly those bytes, without keeping them (a
// second copy of a 64 MiB vault beside its records and the new file).
class FileFingerprint {
 public:
  FileFingerprint() = default;
  explicit FileFingerprint(std::span<const std::uint8_t> bytes);
  // Whether the file open on `fd`, read from its start, holds the same bytes; false when it
  // cannot be read.
  bool matches(int fd) const;

 private:
  std::size_t size_ = 0;
  std::vector<std::array<std::uint8_t, 32>> pieces_;
};

// Up to `max_bytes` from `fd` into a wiping buffer, stopping early at a line feed when
// `first_line` is set (the line feed, and a carriage return before it, are dropped). A Failure
// when reading fails or the content is longer than `max_bytes`.
SecretBytes read_secret(int fd, const std::string& name, std::size_t max_bytes, bool first_line);

}  // namespace tindlebox::cli
