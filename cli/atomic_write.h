// Writing a vault file so that it is never left half-written: the bytes go to a temporary file
// beside the target, are flushed to the disk, and the temporary file is renamed over the target,
// after which the directory is flushed too. On any failure before the rename the target is
// untouched and the temporary file removed. The file gets mode 0600.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tindlebox::cli {

enum class WriteMode {
  kReplace,    // the target may exist and is replaced
  kCreateNew,  // the target must not exist; an existing one is never overwritten
};

// A Failure with the German reason if anything goes wrong.
void write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           WriteMode mode);

}  // namespace tindlebox::cli
