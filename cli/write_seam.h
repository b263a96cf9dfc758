// Faults planted in the vault file write, for tests only: a renameat2 that refuses
// RENAME_NOREPLACE (as some file systems do, so the link/unlink fallback runs), an fsync of the
// temporary file or of the directory that fails, a signal that arrives during the fsync. Only
// test builds (TB_TEST_SEAM) have it; the shipped tindlebox holds no hook.
#pragma once

namespace tindlebox::cli::write_seam {

struct Faults {
  bool refuse_renameat2 = false;
  int file_fsync_error = 0;       // errno of the temporary file's fsync; 0: the real call
  int directory_fsync_error = 0;  // errno of every fsync of the directory
  int signal_at_fsync = 0;        // raised at the temporary file's fsync; 0: none
};

void set_faults(const Faults& faults);
const Faults& faults();

// From TB_CLI_WRITE_FAULTS, a comma-separated list of no-renameat2, fsync-eio, dir-fsync-eio
// and sigterm-at-fsync; read by the test build of the executable at its start.
void set_faults_from_environment();

}  // namespace tindlebox::cli::write_seam
