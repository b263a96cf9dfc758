// Reading files the commands are given, and the German text of a system error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
std::vector<std::uint8_t> read_vault_file(int fd, const std::string& name, std::size_t max_bytes);

// Up to `max_bytes` from `fd` into a wiping buffer, stopping early at a line feed when
// `first_line` is set (the line feed, and a carriage return before it, are dropped). A Failure
// when reading fails or the content is longer than `max_bytes`.
SecretBytes read_secret(int fd, const std::string& name, std::size_t max_bytes, bool first_line);

}  // namespace tindlebox::cli
