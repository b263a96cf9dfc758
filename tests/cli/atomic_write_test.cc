// The atomic write on its own, in the test build with its planted faults: every case of placing
// a new file also runs with renameat2 refusing RENAME_NOREPLACE, so the link/unlink fallback is
// held to the same promises (never replace, leave no second name); a failing fsync of the file or
// of the directory is reported, with the old file byte for byte and no temporary file left.
#include "cli/atomic_write.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "cli/cli_fixtures.h"
#include "cli/failure.h"
#include "cli/write_seam.h"

namespace tindlebox::cli {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

const std::vector<std::uint8_t> kNew{'n', 'e', 'u'};
const std::vector<std::uint8_t> kOld{'a', 'l', 't'};

class PlantedFaults : public ::testing::Test {
 protected:
  void TearDown() override { write_seam::set_faults({}); }
};

class CreateNew : public PlantedFaults, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    write_seam::Faults faults;
    faults.refuse_renameat2 = GetParam();
    write_seam::set_faults(faults);
  }
};

TEST_P(CreateNew, NeverReplacesAnExistingFile) {
  const TempDir dir;
  const std::string target = dir.file("vault.tbx");
  write_bytes(target, "alt");
  try {
    write_file_atomically(target, kNew, WriteMode::kCreateNew);
    FAIL() << "replaced an existing file";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("Datei existiert bereits"), std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(read_bytes(target), kOld);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"});
}

TEST_P(CreateNew, PlacesTheFileWithModeSixHundredAndNoSecondName) {
  const TempDir dir;
  write_file_atomically(dir.file("neu.tbx"), kNew, WriteMode::kCreateNew);
  EXPECT_EQ(read_bytes(dir.file("neu.tbx")), kNew);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("neu.tbx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_nlink, 1u) << "the temporary name still links the file";
  EXPECT_EQ(dir.list(), std::vector<std::string>{"neu.tbx"});
}

TEST_P(CreateNew, ALongNameGetsAShortEnoughTemporaryName) {
  const TempDir dir;
  const std::string target = dir.file(std::string(255, 'v'));
  write_file_atomically(target, kNew, WriteMode::kCreateNew);
  EXPECT_EQ(read_bytes(target), kNew);
  EXPECT_EQ(dir.list(), std::vector<std::string>{std::string(255, 'v')});
}

INSTANTIATE_TEST_SUITE_P(RenameOrLink, CreateNew, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "LinkFallback" : "Renameat2";
                         });

TEST_F(PlantedFaults, AFailedFsyncIsReportedAndLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    write_seam::Faults faults;
    WriteMode mode;
  } cases[] = {
      {"file fsync, replace", {false, EIO, 0, 0}, WriteMode::kReplace},
      {"directory fsync, replace", {false, 0, EIO, 0}, WriteMode::kReplace},
      {"file fsync, new file", {false, EIO, 0, 0}, WriteMode::kCreateNew},
      {"directory fsync, new file", {false, 0, EIO, 0}, WriteMode::kCreateNew},
      {"directory fsync, new file by link", {true, 0, EIO, 0}, WriteMode::kCreateNew},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string target = dir.file("vault.tbx");
    if (c.mode == WriteMode::kReplace) write_bytes(target, "alt");
    write_seam::set_faults(c.faults);
    try {
      write_file_atomically(target, kNew, c.mode);
      ADD_FAILURE() << c.what << ": reported as success";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find("Ein-/Ausgabefehler"), std::string::npos)
          << c.what << ": " << failure.what();
    }
    write_seam::set_faults({});
    if (c.mode == WriteMode::kReplace) {
      EXPECT_EQ(read_bytes(target), kOld) << c.what;
      EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"}) << c.what;
    } else {
      EXPECT_EQ(dir.list(), std::vector<std::string>{}) << c.what;
    }
  }
}

TEST_F(PlantedFaults, TheFolderIsFlushedAfterTheRenameAndEinvalCountsAsFlushed) {
  for (const WriteMode mode : {WriteMode::kReplace, WriteMode::kCreateNew}) {
    const char* what = mode == WriteMode::kReplace ? "replace" : "new file";
    // Only the flushes after the first fail: the one after the rename.
    {
      const TempDir dir;
      const std::string target = dir.file("vault.tbx");
      if (mode == WriteMode::kReplace) write_bytes(target, "alt");
      write_seam::Faults faults;
      faults.directory_fsync_error = EIO;
      faults.directory_fsyncs_before_error = 1;
      write_seam::set_faults(faults);
      try {
        write_file_atomically(target, kNew, mode);
        ADD_FAILURE() << what << ": the folder was not flushed after the rename";
      } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("Datei geschrieben, aber das Verzeichnis"),
                  std::string::npos)
            << what << ": " << failure.what();
      }
      write_seam::set_faults({});
      EXPECT_EQ(read_bytes(target), kNew) << what << ": the rename itself stands";
      EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"}) << what;
    }
    // A file system that cannot flush a folder at all.
    {
      const TempDir dir;
      const std::string target = dir.file("vault.tbx");
      if (mode == WriteMode::kReplace) write_bytes(target, "alt");
      write_seam::Faults faults;
      faults.directory_fsync_error = EINVAL;
      write_seam::set_faults(faults);
      EXPECT_NO_THROW(write_file_atomically(target, kNew, mode)) << what;
      write_seam::set_faults({});
      EXPECT_EQ(read_bytes(target), kNew) << what;
    }
  }
}

TEST(AtomicWrite, ReplaceGivesModeSixHundredAndLeavesNoTemporaryFile) {
  const TempDir dir;
  const std::string target = dir.file("vault.tbx");
  write_bytes(target, "alt");
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  write_file_atomically(target, kNew, WriteMode::kReplace);
  EXPECT_EQ(read_bytes(target), kNew);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"});
}

TEST(AtomicWrite, ACheckBeforeTheRenameThatRefusesLeavesEverythingAsItWas) {
  const TempDir dir;
  WriteTarget target;
  target.path = dir.file("vault.tbx");
  target.mode = WriteMode::kReplace;
  target.before_rename = [] { throw Failure("geändert", kExitBusy); };
  write_bytes(target.path, "alt");
  EXPECT_THROW(write_file_atomically(target, kNew), Failure);
  EXPECT_EQ(read_bytes(target.path), kOld);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"});
}

TEST(AtomicWrite, ATargetThatIsADirectoryIsLeftAlone) {
  const TempDir dir;
  const std::string target = dir.file("ordner");
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  write_bytes(target + "/inhalt", "x");
  try {
    write_file_atomically(target, kNew, WriteMode::kReplace);
    FAIL() << "replaced a directory";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("ist ein Verzeichnis"), std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(read_bytes(target + "/inhalt"), (std::vector<std::uint8_t>{'x'}));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"ordner"});
}

TEST(AtomicWrite, ANewFilesLocationIsCheckedBeforehand) {
  const TempDir dir;
  write_bytes(dir.file("datei"), "x");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.file(std::string(256, 'n')), "Dateiname zu lang"},
      {dir.file("fehlt/neu.tbx"), "Datei oder Verzeichnis nicht gefunden"},
      {dir.file("datei/neu.tbx"), "ein Teil des Pfades ist kein Verzeichnis"},
  };
  for (const Case& c : cases) {
    try {
      check_new_file_location(c.path);
      ADD_FAILURE() << c.path;
    } catch (const Failure& failure) {
      const std::string message = failure.what();
      EXPECT_EQ(message.rfind("Schreiben fehlgeschlagen, es wurde keine Datei angelegt: ", 0), 0u)
          << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  check_new_file_location(dir.file(std::string(255, 'n')));
}

}  // namespace
}  // namespace tindlebox::cli
