// Writing a vault file so that it is never left half-written: the bytes go to a temporary file
// beside the target, are flushed to the disk, and the temporary file is renamed over the target,
// after which the directory is flushed too. On any failure before the rename the target is
// untouched, and the temporary file is removed on every way out (a handled signal included).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tindlebox::cli {

enum class WriteMode {
  kReplace,    // the target exists and is replaced
  kCreateNew,  // the target must not exist; an existing one is never overwritten
};

struct WriteTarget {
  std::string path;  // the file itself, not a symbolic link to it
  WriteMode mode = WriteMode::kCreateNew;
  mode_t permissions = 0600;
  // The owner and group to give the new file (those of the file it replaces). A process that
  // may not give the owner keeps at least the group where it may.
  std::optional<uid_t> owner;
  std::optional<gid_t> group;
  // Runs right before the rename, after everything is on the disk; throws to stop it.
  std::function<void()> before_rename;
};

// A Failure with the German reason if anything goes wrong.
void write_file_atomically(const WriteTarget& target, std::span<const std::uint8_t> bytes);

inline void write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  WriteMode mode) {
  WriteTarget target;
  target.path = path;
  target.mode = mode;
  write_file_atomically(target, bytes);
}

// Whether a file can be made at `path`, checked before anything is asked: the name's length and
// the directory (exists, is one, may be written). A Failure saying why not.
void check_new_file_location(const std::string& path);

// The start of every temporary name of `path`; it belongs to that file name alone.
std::string temporary_prefix(const std::string& path);

// Removes the temporary files of `path` that a killed run left beside it (regular files named as
// write_file_atomically names them: the prefix and six characters) and returns their names. Only
// for a caller that holds the vault's lock: then no other writer of this vault has one of them in
// use.
std::vector<std::string> remove_stale_temporary_files(const std::string& path);

std::string directory_of(const std::string& path);
std::string base_name_of(const std::string& path);

}  // namespace tindlebox::cli
