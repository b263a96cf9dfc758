// What the process does to itself and leaves behind: no core dump whatever the limits, no
// temporary file after a handled signal or an over-large write, a new recovery key shown (and
// its output checked) before the vault exists, and the planted write faults of the test build
// reported with the old file untouched.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/atomic_write.h"
#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

class CliHygiene : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = make_cheap_vault(dir_, {{"Erster", std::string(kEnglish12)}});
    original_ = read_bytes(vault_.vault);
    names_ = dir_.list();
  }
  std::vector<std::string> add() const {
    return {"add",
            vault_.vault,
            "--name",
            "Neu",
            "--chain",
            "bitcoin",
            "--allow-duplicate",
            "--device-key-file",
            vault_.device_key};
  }
  std::vector<std::string> create(const std::string& path) const {
    return {"create", path, "--new-key", "--no-qr", "--password-file", vault_.password};
  }

  TempDir dir_;
  CheapVault vault_;
  std::vector<std::uint8_t> original_;
  std::vector<std::string> names_;
};

// Whether this machine writes a core for a process that may dump one (core_pattern, container):
// without that, a missing dump proves nothing.
bool cores_are_written(const std::string& directory) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(1);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &unlimited);
    signal(SIGQUIT, SIG_DFL);
    raise(SIGQUIT);
    _exit(1);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFSIGNALED(raw) && WCOREDUMP(raw);
}

TEST_F(CliHygiene, TheProcessIsNotDumpableAndHasNoCoreLimit) {
  if (geteuid() != 0) GTEST_SKIP() << "running the tool as another user needs root";
  // As nobody, at the phrase prompt (validate needs no file nobody could not read): the files
  // of a process that is not dumpable belong to root instead of to its user.
  PtySession tool({"validate"}, false, 65534);
  ASSERT_TRUE(tool.wait_for("Recovery-Phrase")) << tool.output();
  const std::string proc = "/proc/" + std::to_string(tool.pid());
  struct stat info {};
  ASSERT_EQ(stat((proc + "/status").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u) << "dumpable: /proc files belong to the tool's user";
  std::ifstream limits(proc + "/limits");
  std::string line;
  bool seen = false;
  while (std::getline(limits, line)) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    seen = true;
    EXPECT_NE(line.find("  0                    0"), std::string::npos) << line;
  }
  EXPECT_TRUE(seen);
  tool.type("\x03");
  EXPECT_EQ(tool.wait_exit(), 128 + SIGINT);
}

TEST_F(CliHygiene, QuitDuringRevealWritesNoCore) {
  const TempDir cores;
  if (!cores_are_written(cores.path())) GTEST_SKIP() << "this machine writes no core dumps";
  PtySession tool({"reveal", vault_.vault, vault_.ids[0], "--device-key-file", vault_.device_key});
  ASSERT_TRUE(tool.wait_for("Wort 1 von 12: abandon")) << tool.output();
  tool.type("\x1c");  // Ctrl-\ sends SIGQUIT
  EXPECT_EQ(tool.wait_exit(), 128 + SIGQUIT);
  EXPECT_FALSE(tool.core_dumped());
  EXPECT_TRUE(tool.echo_on());
}

TEST_F(CliHygiene, HandledSignalsAndOverLargeWritesLeaveNoTemporaryFile) {
  for (const std::vector<std::string>& command : {add(), create(dir_.file("neu.tbx"))}) {
    CliOptions options = with_stdin(std::string(kEnglish12));
    options.write_faults = "sigterm-at-fsync";
    const CliResult result = run_cli(command, options);
    EXPECT_EQ(result.signal, SIGTERM) << command[0] << "\n" << result.err;
    EXPECT_EQ(read_bytes(vault_.vault), original_) << command[0];
    EXPECT_EQ(dir_.list(), names_) << command[0];
  }
  // RLIMIT_FSIZE below the vault's size, SIGXFSZ at its default (ending the process): the tool
  // ignores it and reports the failed write.
  CliOptions limited = with_stdin(std::string(kEnglish12));
  limited.file_size_limit = 32768;
  for (const std::vector<std::string>& command : {add(), create(dir_.file("neu.tbx"))}) {
    const CliResult result = run_cli(command, limited);
    EXPECT_EQ(result.status, 1) << command[0] << "\n" << result.err;
    EXPECT_NE(result.err.find("Datei zu gross"), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(vault_.vault), original_) << command[0];
    EXPECT_EQ(dir_.list(), names_) << command[0];
  }
}

TEST_F(CliHygiene, FailedFsyncsThroughTheExecutableLeaveTheOldFile) {
  for (const char* faults : {"fsync-eio", "dir-fsync-eio", "no-renameat2,dir-fsync-eio"}) {
    for (const std::vector<std::string>& command : {add(), create(dir_.file("neu.tbx"))}) {
      CliOptions options = with_stdin(std::string(kEnglish12));
      options.write_faults = faults;
      const CliResult result = run_cli(command, options);
      EXPECT_EQ(result.status, 1) << faults << " " << command[0] << "\n" << result.err;
      EXPECT_NE(result.err.find("Ein-/Ausgabefehler"), std::string::npos) << result.err;
      EXPECT_EQ(result.out.find("Vault erstellt"), std::string::npos) << result.out;
      EXPECT_EQ(read_bytes(vault_.vault), original_) << faults << " " << command[0];
      EXPECT_EQ(dir_.list(), names_) << faults << " " << command[0];
    }
  }
}

// The flush of the folder after the rename is what makes the change survive a power cut: when
// only that one fails, the tool says the file is written but not yet safe (status 1), and a file
// system that cannot flush folders at all (EINVAL) is no failure.
TEST_F(CliHygiene, TheFolderFlushAfterTheRenameIsReportedAndEinvalIsNone) {
  for (const std::vector<std::string>& command : {add(), create(dir_.file("neu.tbx"))}) {
    std::filesystem::remove(dir_.file("neu.tbx"));
    write_bytes(vault_.vault, std::string(original_.begin(), original_.end()));
    CliOptions options = with_stdin(std::string(kEnglish12));
    options.write_faults = "second-dir-fsync-eio";
    const CliResult late = run_cli(command, options);
    EXPECT_EQ(late.status, 1) << command[0] << "\n" << late.err;
    EXPECT_NE(
        unwrapped(late.err).find("Datei geschrieben, aber das Verzeichnis konnte nicht auf den "
                                 "Datenträger gebracht werden: " +
                                 dir_.path() + ": Ein-/Ausgabefehler"),
        std::string::npos)
        << late.err;
    if (command[0] == "add") {
      EXPECT_NE(read_bytes(vault_.vault), original_) << "the change is in place";
    } else {
      EXPECT_TRUE(std::filesystem::exists(dir_.file("neu.tbx")));
    }

    std::filesystem::remove(dir_.file("neu.tbx"));
    write_bytes(vault_.vault, std::string(original_.begin(), original_.end()));
    options.write_faults = "dir-fsync-einval";
    const CliResult einval = run_cli(command, options);
    EXPECT_EQ(einval.status, 0) << command[0] << "\n" << einval.err;
    EXPECT_EQ(einval.err.find("Verzeichnis"), std::string::npos) << einval.err;
  }
}

// The tool stops itself (a planted SIGSTOP) right after mkostemp, before the name it chose is
// registered for the signal handler; the test sends the signal there and lets it go on.
TEST_F(CliHygiene, ASignalRightAfterTheTemporaryFileIsMadeLeavesNoTemporaryFile) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    for (const std::vector<std::string>& command : {add(), create(dir_.file("neu.tbx"))}) {
      CliOptions options = with_stdin(std::string(kEnglish12));
      options.write_faults = "stop-after-mkostemp";
      bool stopped = false;
      options.when_stopped = [&](pid_t pid) {
        stopped = true;
        kill(pid, signal_number);
        kill(pid, SIGCONT);
      };
      const CliResult result = run_cli(command, options);
      ASSERT_TRUE(stopped) << command[0] << "\n" << result.err;
      EXPECT_EQ(result.signal, signal_number) << command[0] << "\n" << result.err;
      EXPECT_EQ(read_bytes(vault_.vault), original_) << command[0];
      EXPECT_EQ(dir_.list(), names_) << command[0] << ": temporary file left behind";
    }
  }
}

// A signal once the change is renamed into place ends the tool only after it said so, with
// status 0: a script that retries on a signal's status would otherwise add the entry twice.
TEST_F(CliHygiene, ASignalAfterTheRenameStillReportsTheChangeAsMade) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    write_bytes(vault_.vault, std::string(original_.begin(), original_.end()));
    CliOptions options = with_stdin(std::string(kEnglish12));
    options.write_faults = "stop-after-rename";
    options.when_stopped = [&](pid_t pid) {
      kill(pid, signal_number);
      kill(pid, SIGCONT);
    };
    const CliResult added = run_cli(add(), options);
    EXPECT_EQ(added.signal, 0) << added.err;
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("Eintrag hinzugefügt: Neu"), std::string::npos) << added.out;
    EXPECT_NE(read_bytes(vault_.vault), original_);
    EXPECT_EQ(dir_.list(), names_);

    const std::string target = dir_.file("neu.tbx");
    std::filesystem::remove(target);
    const CliResult created = run_cli(create(target), options);
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("Vault erstellt: " + target), std::string::npos) << created.out;
    std::filesystem::remove(target);
  }
}

// SIGKILL cannot be handled: the temporary file of the killed run stays. The next writer that
// holds the vault's lock removes it and says so, and leaves everything else alone.
TEST_F(CliHygiene, TheNextWriterRemovesATemporaryFileAKilledRunLeft) {
  CliOptions killed = with_stdin(std::string(kEnglish12));
  killed.write_faults = "stop-after-mkostemp";
  killed.when_stopped = [](pid_t pid) { kill(pid, SIGKILL); };
  EXPECT_EQ(run_cli(add(), killed).signal, SIGKILL);
  const std::string prefix = cli::temporary_prefix(vault_.vault);
  std::vector<std::string> left;
  for (const std::string& name : dir_.list()) {
    if (name.rfind(prefix, 0) == 0) left.push_back(name);
  }
  ASSERT_EQ(left.size(), 1u) << "the killed run should have left its temporary file";
  // Not this vault's temporary files: another vault's, a longer name, a folder, and the name
  // without the digest.
  const std::vector<std::string> others = {cli::temporary_prefix(dir_.file("other.tbx")) + "abc123",
                                           prefix + "abc1234", prefix + "dir123",
                                           ".vault.tbx.tmp-abc123"};
  write_bytes(dir_.file(others[0]), "x");
  write_bytes(dir_.file(others[1]), "x");
  std::filesystem::create_directory(dir_.file(others[2]));
  write_bytes(dir_.file(others[3]), "x");

  const CliResult added = run_cli(add(), with_stdin(std::string(kEnglish12)));
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(unwrapped(added.err).find("tindlebox: " + left[0] +
                                      " entfernt: eine temporäre Datei, die ein abgebrochener Lauf "
                                      "hinterlassen hatte\n"),
            std::string::npos)
      << added.err;
  std::vector<std::string> expected = names_;
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir_.list(), expected);
}

// Temporary names are cut to a start of the vault's name; one vault's name can be that start
// of another's in the same folder. A change of the first while the second is mid-write must not
// sweep the second's file away: both changes succeed.
TEST_F(CliHygiene, VaultsWhoseNamesShareTheCutStartKeepTheirTemporaryFilesApart) {
  // The temporary names of the longest name start with "." and the cut start of the name.
  const std::size_t cut =
      cli::temporary_prefix(std::string(255, 'v')).find_first_not_of('v', 1) - 1;
  const std::string shorter = dir_.file(std::string(cut, 'v'));
  const std::string longer = shorter + ".tbx";
  std::filesystem::copy_file(vault_.vault, shorter);
  std::filesystem::copy_file(vault_.vault, longer);
  const auto add_to = [&](const std::string& path) {
    std::vector<std::string> args = add();
    args[1] = path;
    return args;
  };

  CliOptions paused = with_stdin(std::string(kEnglish12));
  paused.write_faults = "stop-after-mkostemp";
  CliResult meanwhile;
  bool in_flight_before = false;
  bool in_flight_after = false;
  paused.when_stopped = [&](pid_t pid) {
    const auto has_temporary = [&] {
      const std::string prefix = cli::temporary_prefix(longer);
      for (const std::string& name : dir_.list()) {
        if (name.rfind(prefix, 0) == 0) return true;
      }
      return false;
    };
    in_flight_before = has_temporary();
    meanwhile = run_cli(add_to(shorter), with_stdin(std::string(kEnglish12)));
    in_flight_after = has_temporary();
    kill(pid, SIGCONT);
  };
  const CliResult longer_added = run_cli(add_to(longer), paused);
  EXPECT_TRUE(in_flight_before);
  EXPECT_TRUE(in_flight_after) << "the other vault's change removed this one's temporary file";
  EXPECT_EQ(meanwhile.status, 0) << meanwhile.err;
  EXPECT_EQ(meanwhile.err.find("entfernt"), std::string::npos) << meanwhile.err;
  EXPECT_EQ(longer_added.status, 0) << longer_added.err;
  EXPECT_NE(read_bytes(shorter), original_);
  EXPECT_NE(read_bytes(longer), original_);
}

TEST_F(CliHygiene, CreateRunsTheLinkFallbackToTheSameEnd) {
  for (const char* faults : {"", "no-renameat2"}) {
    const std::string target = dir_.file(std::string("neu-") + faults + ".tbx");
    CliOptions options;
    options.write_faults = faults;
    const CliResult created = run_cli(create(target), options);
    ASSERT_EQ(created.status, 0) << faults << "\n" << created.err;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u) << faults;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << faults;
    std::vector<std::string> expected = names_;
    expected.push_back(std::filesystem::path(target).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.list(), expected) << faults;
    names_ = expected;
    const CliResult again = run_cli(create(target), options);
    EXPECT_EQ(again.status, 1) << faults;
    EXPECT_NE(again.err.find("existiert bereits"), std::string::npos) << again.err;
  }
}

TEST_F(CliHygiene, ANewKeyIsOutBeforeTheVaultExists) {
  const std::string target = dir_.file("nf.tbx");
  CliOptions full;
  full.stdout_path = "/dev/full";
  const CliResult refused = run_cli(create(target), full);
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("Standardausgabe konnte nicht geschrieben werden"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(dir_.list(), names_);

  // The second try is not refused, and the key it printed opens the vault.
  const CliResult created = run_cli(create(target));
  ASSERT_EQ(created.status, 0) << created.err;
  ASSERT_EQ(created.out.rfind("TBRK-", 0), 0u) << created.out;
  const std::string key = created.out.substr(0, created.out.find('\n'));
  EXPECT_LT(created.out.find(key), created.out.find("Vault erstellt")) << created.out;
  write_bytes(dir_.file("neu-key.txt"), key + "\n");
  const CliResult listed = run_cli({"list", target, "--password-file", vault_.password,
                                    "--recovery-key-file", dir_.file("neu-key.txt")});
  EXPECT_EQ(listed.status, 0) << listed.err;
}

TEST_F(CliHygiene, AFolderThatTakesNoTemporaryFileIsRefusedBeforeAnyPrompt) {
  if (geteuid() != 0) GTEST_SKIP() << "running the tool as another user needs root";
  // nobody may read the vault and its secrets but not write the folder.
  for (const std::string& path : {vault_.vault, vault_.password, vault_.recovery_key}) {
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  CliOptions as_nobody;
  as_nobody.run_as = 65534;
  // Without secret files and a terminal, a prompt would be a usage error (status 2).
  const CliResult result = run_cli({"delete", vault_.vault, vault_.ids[0], "--yes"}, as_nobody);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(unwrapped(result.err),
            "tindlebox: Schreiben fehlgeschlagen, die bisherige Datei ist "
            "unverändert: " +
                dir_.path() + ": Zugriff verweigert\n");
  EXPECT_EQ(read_bytes(vault_.vault), original_);
}

TEST_F(CliHygiene, ANameThatCannotBeMadeIsRefusedBeforeAnyPrompt) {
  // No secret files and no terminal: reaching a prompt would be a usage error (status 2).
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_.file(std::string(256, 'x')), "Dateiname zu lang"},
      {dir_.file("fehlt/neu.tbx"), "Datei oder Verzeichnis nicht gefunden"},
  };
  for (const Case& c : cases) {
    const CliResult result = run_cli({"create", c.path});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  const CliResult long_name = run_cli(create(dir_.file(std::string(254, 'x'))));
  EXPECT_EQ(long_name.status, 0) << long_name.err;
}

}  // namespace
}  // namespace tindlebox::testing
