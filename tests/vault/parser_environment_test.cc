// Nothing in the environment changes how a vault reads: a process started with
// SIMDJSON_FORCE_IMPLEMENTATION set (which the simdjson linked into the test programs would
// read) still opens its vaults. The test runs its own binary again with the variable set, and
// the child opens a vault it has just created; the child writes a file to show it ran (a filter
// that matches nothing would exit 0 as well).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "recovery/recovery_key.h"
#include "support/test_data.h"
#include "vault/lifecycle.h"

namespace tindlebox {
namespace {

constexpr KdfParams kCheap{8192, 1, 1};
constexpr const char* kChildTest = "ParserEnvironment.DISABLED_ChildOpensANewVault";
// Where the child writes that it ran.
constexpr const char* kRanFileVariable = "TB_PARSER_ENVIRONMENT_CHILD_RAN";

struct ChildOutcome {
  int exit_code;
  bool ran;
};

// Runs this test binary's child test with SIMDJSON_FORCE_IMPLEMENTATION=`forced`.
ChildOutcome run_child_with(const std::string& forced) {
  char ran_file[] = "/tmp/tb_parser_environment_XXXXXX";
  const int fd = mkstemp(ran_file);
  if (fd < 0) return {-1, false};
  close(fd);
  const pid_t pid = fork();
  if (pid < 0) return {-1, false};
  if (pid == 0) {
    setenv("SIMDJSON_FORCE_IMPLEMENTATION", forced.c_str(), 1);
    setenv(kRanFileVariable, ran_file, 1);
    const std::string filter = std::string("--gtest_filter=") + kChildTest;
    execl("/proc/self/exe", "parser_environment_child", filter.c_str(),
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const bool waited = waitpid(pid, &status, 0) == pid;
  std::ifstream written(ran_file);
  std::string word;
  written >> word;
  unlink(ran_file);
  if (!waited) return {-1, false};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), word == "ran"};
}

TEST(ParserEnvironment, AForcedImplementationChangesNothing) {
  // "none" and an unknown name are what simdjson cannot run; "fallback" it can.
  for (const std::string forced : {"none", "no_such_cpu", "fallback"}) {
    const ChildOutcome child = run_child_with(forced);
    EXPECT_EQ(child.exit_code, 0) << "SIMDJSON_FORCE_IMPLEMENTATION=" << forced;
    EXPECT_TRUE(child.ran) << "SIMDJSON_FORCE_IMPLEMENTATION=" << forced
                           << ": the child ran no test";
  }
}

// Only run by the test above, in a child with the variable set.
TEST(ParserEnvironment, DISABLED_ChildOpensANewVault) {
  ASSERT_NE(std::getenv("SIMDJSON_FORCE_IMPLEMENTATION"), nullptr);
  const char* ran_file = std::getenv(kRanFileVariable);
  ASSERT_NE(ran_file, nullptr);
  std::ofstream(ran_file) << "ran\n";
  const std::vector<std::uint8_t> password = testing::bytes_of("umgebung egal");
  Result<SecretText> key = generate_recovery_key();
  ASSERT_TRUE(key.ok());
  Result<CreatedVault> created = create_vault(password, key.value().view(), kCheap);
  ASSERT_TRUE(created.ok()) << error_message(created.error());

  const Result<OpenVault> reopened =
      open_with_dek(created.value().open_vault.dek.span(), created.value().file);
  ASSERT_TRUE(reopened.ok()) << error_message(reopened.error());
  EXPECT_EQ(reopened.value().records, created.value().open_vault.records);
  const Result<OpenVault> unlocked =
      unlock_vault(password, key.value().view(), created.value().file);
  ASSERT_TRUE(unlocked.ok()) << error_message(unlocked.error());
  EXPECT_EQ(unlocked.value().records, created.value().open_vault.records);
}

}  // namespace
}  // namespace tindlebox
