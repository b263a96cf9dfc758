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
  // The first this many fsyncs of the directory run for real, the later ones fail with
  // directory_fsync_error (so that the flush after the rename can fail on its own).
  int directory_fsyncs_before_error = 0;
  // SIGSTOP raised right after mkostemp (before its name is registered) or right after the
  // rename, so that a test can send a signal at exactly that point.
  bool stop_after_mkostemp = false;
  bool stop_after_rename = false;
};

// set_faults also starts the count of directory fsyncs anew.
void set_faults(const Faults& faults);
const Faults& faults();
// The errno the next fsync of the directory fails with, 0 for the real call; counts it.
int next_directory_fsync_error();

// From TB_CLI_WRITE_FAULTS, a comma-separated list of no-renameat2, fsync-eio, dir-fsync-eio,
// dir-fsync-einval, second-dir-fsync-eio (only the flush after the rename fails),
// sigterm-at-fsync, stop-after-mkostemp and stop-after-rename; read by the test build of the
// executable at its start.
void set_faults_from_environment();

}  // namespace tindlebox::cli::write_seam
