// The atomic write on its own: what the executable tests cannot reach, a target that exists
// when a new file is placed, and the mode of a replaced file.
#include "cli/atomic_write.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cli/cli_fixtures.h"
#include "cli/failure.h"

namespace tindlebox::cli {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

const std::vector<std::uint8_t> kNew{'n', 'e', 'u'};

TEST(AtomicWrite, CreateNewNeverReplacesAnExistingFile) {
  const TempDir dir;
  const std::string target = dir.file("vault.tbx");
  write_bytes(target, "alt");
  EXPECT_THROW(write_file_atomically(target, kNew, WriteMode::kCreateNew), Failure);
  EXPECT_EQ(read_bytes(target), (std::vector<std::uint8_t>{'a', 'l', 't'}));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"vault.tbx"});

  write_file_atomically(dir.file("neu.tbx"), kNew, WriteMode::kCreateNew);
  EXPECT_EQ(read_bytes(dir.file("neu.tbx")), kNew);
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

}  // namespace
}  // namespace tindlebox::cli
