#include "cli/write_seam.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tindlebox::cli::write_seam {
namespace {

Faults g_faults;
int g_directory_fsyncs = 0;

}  // namespace

void set_faults(const Faults& faults) {
  g_faults = faults;
  g_directory_fsyncs = 0;
}

int next_directory_fsync_error() {
  if (g_faults.directory_fsync_error == 0) return 0;
  return g_directory_fsyncs++ >= g_faults.directory_fsyncs_before_error
             ? g_faults.directory_fsync_error
             : 0;
}

const Faults& faults() { return g_faults; }

void set_faults_from_environment() {
  // Read once at the start, before any thread exists.
  const char* value = std::getenv("TB_CLI_WRITE_FAULTS");  // NOLINT(concurrency-mt-unsafe)
  if (value == nullptr) return;
  std::string_view rest(value);
  Faults planted;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item == "no-renameat2") planted.refuse_renameat2 = true;
    if (item == "fsync-eio") planted.file_fsync_error = EIO;
    if (item == "dir-fsync-eio") planted.directory_fsync_error = EIO;
    if (item == "dir-fsync-einval") planted.directory_fsync_error = EINVAL;
    if (item == "second-dir-fsync-eio") {
      planted.directory_fsync_error = EIO;
      planted.directory_fsyncs_before_error = 1;
    }
    if (item == "sigterm-at-fsync") planted.signal_at_fsync = SIGTERM;
    if (item == "stop-after-mkostemp") planted.stop_after_mkostemp = true;
    if (item == "stop-after-rename") planted.stop_after_rename = true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  set_faults(planted);
}

}  // namespace tindlebox::cli::write_seam
