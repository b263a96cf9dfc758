// Changes that meet another writer or an unusual file: concurrent changes queue up under the
// lock or fail with status 5, never silently; a file changed behind the tool's back is not
// overwritten; a symbolic link is written through, a hard-linked file refused; the owner, group
// and mode of a replaced file are kept.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

// Counts the "id" keys in the JSON listing, one for each entry. The device key by file keeps the
// command free of prompts. A failed listing fails the test but still returns a count, since ASSERT
// macros cannot be used in a function that returns a value.
std::size_t entry_count(const CheapVault& vault) {
  const CliResult listed =
      run_cli({"list", vault.vault, "--json", "--device-key-file", vault.device_key});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::size_t count = 0;
  for (std::size_t at = listed.out.find("\"id\":"); at != std::string::npos;
       at = listed.out.find("\"id\":", at + 1)) {
    ++count;
  }
  return count;
}

class CliUpdates : public ::testing::Test {
 protected:
  void SetUp() override { vault_ = make_cheap_vault(dir_, {{"Erster", std::string(kEnglish12)}}); }

  // The phrase is not among the arguments; the callers send it on standard input. Duplicates have
  // to be allowed because the tests add the same phrase that SetUp has already stored. The path is
  // a parameter so that a link or a copy of the vault can be the target while the device key stays
  // the same.
  std::vector<std::string> add(const std::string& path, const std::string& name) const {
    return {"add",
            path,
            "--name",
            name,
            "--chain",
            "bitcoin",
            "--allow-duplicate",
            "--device-key-file",
            vault_.device_key};
  }

  TempDir dir_;
  CheapVault vault_;
};

TEST_F(CliUpdates, ConcurrentAddsAndDeletesLoseNothing) {
  // Each round goes on with the vault the last one left, so the count grows from 1 to 7, 13 and
  // 19.
  for (int round = 0; round < 3; ++round) {
    const std::size_t before = entry_count(vault_);
    constexpr int kWriters = 6;
    // The vector has its full size before the first thread starts, and each thread writes only its
    // own element, so no lock is needed.
    std::vector<CliResult> results(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
      // The index is copied because the loop changes it while the threads run. The rest may be
      // captured by reference, as the threads are joined before the round ends.
      writers.emplace_back([&, i] {
        results[i] = run_cli(add(vault_.vault, "Konto " + std::to_string(round * 10 + i)),
                             with_stdin(std::string(kEnglish12)));
      });
    }
    for (std::thread& writer : writers) writer.join();
    std::size_t stored = 0;
    for (const CliResult& result : results) {
      if (result.status == 0) {
        ++stored;
      } else {
        EXPECT_EQ(result.status, 5) << result.err;
      }
    }
    // The entries must match the reported successes exactly: fewer would be a lost change, more a
    // change that was reported as failed.
    EXPECT_EQ(entry_count(vault_), before + stored) << "round " << round;
    EXPECT_EQ(stored, static_cast<std::size_t>(kWriters)) << "waiting writers should all get in";
  }
  // A delete racing an add: both land.
  const std::size_t before = entry_count(vault_);
  CliResult deleted, added;
  std::thread deleter([&] {
    deleted = run_cli(
        {"delete", vault_.vault, vault_.ids[0], "--yes", "--device-key-file", vault_.device_key});
  });
  added = run_cli(add(vault_.vault, "Spät"), with_stdin(std::string(kEnglish12)));
  deleter.join();
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(added.status, 0) << added.err;
  // One entry goes and one comes, so 19 stays 19; if either writer had worked on an old copy, the
  // count would be off by one.
  EXPECT_EQ(entry_count(vault_), before);
  // The exact list also shows that no temporary or lock file is left in the directory.
  EXPECT_EQ(dir_.list(), (std::vector<std::string>{"device.key", "password.txt", "recovery-key.txt",
                                                   "vault.tbx"}));
}

TEST_F(CliUpdates, AHeldLockMakesTheWriterWaitThenFailWithStatusFive) {
  const std::vector<std::uint8_t> before = read_bytes(vault_.vault);
  // flock needs no write access. Close-on-exec keeps the descriptor out of the tool, so the lock
  // stays with the test alone.
  const int fd = open(vault_.vault.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::vector<std::string> args = add(vault_.vault, "Neu");
  // One second keeps the test short and is also the number expected in the message.
  args.insert(args.end(), {"--wait", "1"});
  const CliResult result = run_cli(args, with_stdin(std::string(kEnglish12)));
  // Closing the only descriptor releases the lock, so it must not happen before the tool has
  // ended.
  close(fd);
  EXPECT_EQ(result.status, 5) << result.err;
  EXPECT_NE(unwrapped(result.err)
                .find("wird gerade von einem anderen Vorgang geändert; warte bis zu 1 "
                      "Sekunden"),
            std::string::npos)
      << result.err;
  EXPECT_NE(
      unwrapped(result.err).find("wird von einem anderen Vorgang geändert; nichts geschrieben"),
      std::string::npos)
      << result.err;
  EXPECT_EQ(read_bytes(vault_.vault), before);
}

TEST_F(CliUpdates, AFileChangedWhileThePromptWaitsIsNotOverwritten) {
  // A newer copy of the same vault (one entry more), as a sync from the phone would bring it.
  const TempDir other;
  const std::string newer = other.file("neuer.tbx");
  std::filesystem::copy_file(vault_.vault, newer);
  ASSERT_EQ(run_cli(add(newer, "Vom Telefon"), with_stdin(std::string(kEnglish12))).status, 0);
  const std::vector<std::uint8_t> newer_bytes = read_bytes(newer);
  const std::vector<std::uint8_t> original = read_bytes(vault_.vault);

  // Both ways in which another program may change the file are tried. A rename puts a new inode
  // under the path; writing in place keeps the inode and changes only the content, so comparing
  // inodes alone would miss it.
  for (const bool in_place : {false, true}) {
    // The round before left the newer content in the vault, so the original is put back first.
    write_bytes(vault_.vault, std::string(original.begin(), original.end()));
    PtySession tool({"add", vault_.vault, "--name", "Neu", "--chain", "bitcoin",
                     "--allow-duplicate", "--recovery-key-file", vault_.recovery_key});
    ASSERT_TRUE(tool.wait_for("Recovery-Phrase")) << tool.output();
    tool.type(std::string(kEnglish12) + "\n");
    ASSERT_TRUE(tool.wait_for("Masterpasswort: ")) << tool.output();
    if (in_place) {
      // Another program that writes into the file itself.
      const int fd = open(vault_.vault.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, newer_bytes.data(), newer_bytes.size()),
                static_cast<ssize_t>(newer_bytes.size()));
      close(fd);
    } else {
      // The copy is staged in the vault's own directory because rename works only within one file
      // system; there it swaps the file in a single step.
      const std::string staged = dir_.file(".sync-tmp");
      std::filesystem::copy_file(newer, staged);
      ASSERT_EQ(std::rename(staged.c_str(), vault_.vault.c_str()), 0);
    }
    // The password is the last answer the tool waits for, so the other program's change lies
    // between the start of the command and the point where it would write.
    tool.type(std::string(kPassword) + "\n");
    EXPECT_EQ(tool.wait_exit(), 5) << tool.output();
    EXPECT_NE(unwrapped(tool.output())
                  .find("inzwischen von einem anderen Programm geändert; nichts "
                        "geschrieben"),
              std::string::npos)
        << tool.output();
    // The other program's content must survive byte for byte, without the entry "Neu".
    EXPECT_EQ(read_bytes(vault_.vault), newer_bytes) << (in_place ? "in place" : "renamed");
    EXPECT_EQ(dir_.list(), (std::vector<std::string>{"device.key", "password.txt",
                                                     "recovery-key.txt", "vault.tbx"}));
  }
}

TEST_F(CliUpdates, ASymbolicLinkIsWrittenThroughAndBadLinksAreRefused) {
  const TempDir real;
  const std::string target = real.file("v.tbx");
  // The move relies on both temporary directories being on the same file system; otherwise rename
  // fails and the test stops here.
  ASSERT_EQ(std::rename(vault_.vault.c_str(), target.c_str()), 0);
  const std::string link = dir_.file("link.tbx");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const CliResult added = run_cli(add(link, "Durch den Link"), with_stdin(std::string(kEnglish12)));
  EXPECT_EQ(added.status, 0) << added.err;
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it and report a regular file in either
  // case.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
  // The count is read through the real path, so it proves that the entry reached the target: one
  // from SetUp and one added make 2.
  CheapVault moved = vault_;
  moved.vault = target;
  EXPECT_EQ(entry_count(moved), 2u);
  EXPECT_EQ(real.list(), std::vector<std::string>{"v.tbx"});

  ASSERT_EQ(symlink(dir_.file("nirgends.tbx").c_str(), dir_.file("dangling.tbx").c_str()), 0);
  ASSERT_EQ(symlink(dir_.file("loop-b.tbx").c_str(), dir_.file("loop-a.tbx").c_str()), 0);
  // symlink does not check its target, so the first link may point to the second before that
  // exists; together they form the loop.
  ASSERT_EQ(symlink(dir_.file("loop-a.tbx").c_str(), dir_.file("loop-b.tbx").c_str()), 0);
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_.file("dangling.tbx"), "symbolische Verknüpfung zeigt auf keine vorhandene Datei"},
      {dir_.file("loop-a.tbx"), "symbolische Verknüpfungen bilden eine Schleife"},
  };
  for (const Case& c : cases) {
    const CliResult refused = run_cli(add(c.path, "Nie"), with_stdin(std::string(kEnglish12)));
    EXPECT_EQ(refused.status, 4) << refused.err;
    EXPECT_EQ(unwrapped(refused.err), "tindlebox: " + c.path + ": " + c.message + "\n");
  }
}

// A new file put in place of one name would leave the other name with the old content, so the two
// would silently drift apart.
TEST_F(CliUpdates, AHardLinkedFileIsRefusedAndLeftAsItIs) {
  const std::string second = dir_.file("zweiter-name.tbx");
  ASSERT_EQ(link(vault_.vault.c_str(), second.c_str()), 0);
  const std::vector<std::uint8_t> before = read_bytes(vault_.vault);
  const CliResult refused = run_cli(add(vault_.vault, "Nie"), with_stdin(std::string(kEnglish12)));
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(
      unwrapped(refused.err).find("Datei hat mehrere harte Verknüpfungen und wird nicht geändert"),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(read_bytes(vault_.vault), before);
  struct stat a {
  }, b{};
  ASSERT_EQ(stat(vault_.vault.c_str(), &a), 0);
  ASSERT_EQ(stat(second.c_str(), &b), 0);
  // Equal inode numbers show that both names still lead to one file.
  EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST_F(CliUpdates, OwnerGroupAndANarrowerModeAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct Case {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    mode_t expected;
  } cases[] = {
      {65534, 65534, 0644, 0600},  // nobody:nogroup: group and others lose read, owner stays
      {65534, 0, 0400, 0400},      // read-only stays read-only
      {0, 65534, 0600, 0600},
  };
  // The cases share one vault that grows by an entry each time; owner and mode are set anew before
  // each run.
  for (const Case& c : cases) {
    ASSERT_EQ(chown(vault_.vault.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(vault_.vault.c_str(), c.mode), 0);
    const CliResult added = run_cli(add(vault_.vault, "Neu"), with_stdin(std::string(kEnglish12)));
    ASSERT_EQ(added.status, 0) << added.err;
    struct stat info {};
    ASSERT_EQ(stat(vault_.vault.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.uid);
    EXPECT_EQ(info.st_gid, c.gid);
    // The mask removes the file type and keeps the permission and special bits: 0644 has to become
    // 0600, while 0400 stays 0400 and must not gain the owner's write bit.
    EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << c.mode;
  }
}

}  // namespace
}  // namespace tindlebox::testing
