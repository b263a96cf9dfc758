// The core's hints at the tool's prompt: a refused recovery key is asked for again, up to three
// times, with the library's message and the hint (recovery/key_hint.h) beside it.
#include <gtest/gtest.h>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::cli {
namespace {

TEST(CliHints, ThePromptAsksAgainUpToThreeTimes) {
  const testing::TempDir dir;
  const testing::CheapVault vault = testing::make_cheap_vault(dir, {});
  testing::PtySession tool({"list", vault.vault, "--password-file", vault.password});
  const std::string& key = vault.recovery_key_text;
  ASSERT_TRUE(tool.wait_for("Recovery-Key: ")) << tool.output();
  tool.type(key.substr(0, 76) + "\n");
  ASSERT_TRUE(
      tool.wait_for("Recovery-Key ist ungültig oder hat eine falsche Prüfsumme. Es fehlt "
                    "ein Zeichen"))
      << tool.output();
  ASSERT_TRUE(tool.wait_for("Bitte noch einmal.\r\nRecovery-Key: ")) << tool.output();
  tool.type(key + "\n");
  EXPECT_EQ(tool.wait_exit(), 0) << tool.output();
  EXPECT_NE(tool.output().find("keine Einträge"), std::string::npos) << tool.output();

  testing::PtySession failing({"list", vault.vault, "--password-file", vault.password});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(failing.wait_for("Recovery-Key: ")) << failing.output();
    failing.type("TBRK-0\n");
  }
  EXPECT_EQ(failing.wait_exit(), 3) << failing.output();
  EXPECT_NE(failing.output().find("Hinweis: Eine Null (0) in Gruppe 1"), std::string::npos)
      << failing.output();
}

}  // namespace
}  // namespace tindlebox::cli
