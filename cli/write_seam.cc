#include "cli/write_seam.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tindlebox::cli::write_seam {
namespace {

Faults g_faults;

}  // namespace

void set_faults(const Faults& faults) { g_faults = faults; }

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
    if (item == "sigterm-at-fsync") planted.signal_at_fsync = SIGTERM;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  g_faults = planted;
}

}  // namespace tindlebox::cli::write_seam
