// The tool as a script sees it: --json with its documented members, a vault from standard input,
// id prefixes in either case, standard input claimed twice refused before anything is read, and
// a device key file written by device-key export that opens the vault.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

// Every test gets its own directory and a one-entry vault. The entry's name contains quotes so
// that the JSON test also covers escaping, and one entry means a short id prefix cannot be
// ambiguous.
class CliScripting : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = make_cheap_vault(dir_, {{"Ledger \"alt\"", std::string(kEnglish12)}});
    // Taken before the tool runs: the same bytes are piped in as a vault and later show that a
    // refused command left the file alone.
    bytes_ = read_bytes(vault_.vault);
  }
  std::string vault_text() const { return std::string(bytes_.begin(), bytes_.end()); }

  TempDir dir_;
  CheapVault vault_;
  std::vector<std::uint8_t> bytes_;
};

TEST_F(CliScripting, JsonHasTheDocumentedMembersInOrder) {
  const CliResult info = run_cli({"info", vault_.vault, "--json"});
  ASSERT_EQ(info.status, 0) << info.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(info.out.rfind("{\"vault_id\":\"", 0), 0u) << info.out;
  // One unbroken search text fixes the order of the members and the absence of spaces between
  // them. It stops before the value of memory_kib, which may vary.
  EXPECT_NE(info.out.find("\",\"file_size\":65744,\"format_version\":1,\"cipher\":\"XChaCha20-"
                          "Poly1305\",\"kdf\":\"Argon2id v1.3\",\"memory_kib\":"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find(",\"factor_model\":\""), std::string::npos);
  EXPECT_NE(info.out.find(",\"padding\":\"Authenticated fixed-size buckets\"}\n"),
            std::string::npos);

  const CliResult list =
      run_cli({"list", vault_.vault, "--json", "--device-key-file", vault_.device_key});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.rfind("{\"schema\":1,\"created_at\":", 0), 0u) << list.out;
  // The name Ledger "alt" must come out with a backslash before each quote. The search ends at
  // created_at because its value is not fixed.
  EXPECT_NE(list.out.find(",\"entries\":[{\"id\":\"" + vault_.ids[0] +
                          "\",\"name\":\"Ledger \\\"alt\\\"\",\"chain_id\":\"bitcoin\","
                          "\"word_count\":12,\"language\":\"English\",\"created_at\":"),
            std::string::npos)
      << list.out;
  // These four characters close the entry, the array and the outer object, then end the line.
  EXPECT_EQ(list.out.substr(list.out.size() - 4), "}]}\n");

  // An invalid phrase gives status 1 but still a complete object on standard output, so a script
  // can parse either result. Two words give word_count 2 and an empty language.
  struct Case {
    std::string phrase;
    int status;
    std::string out;
  } cases[] = {
      {std::string(kEnglish12), 0,
       "{\"valid\":true,\"word_count\":12,\"language\":\"English\",\"message\":\"BIP39-Wortliste "
       "und Prüfsumme sind gültig\"}\n"},
      {"abandon abandon", 1,
       "{\"valid\":false,\"word_count\":2,\"language\":\"\",\"message\":\"BIP39-Phrase ist "
       "ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter\"}\n"},
  };
  for (const Case& c : cases) {
    const CliResult result = run_cli({"validate", "--json"}, with_stdin(c.phrase));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(CliScripting, AVaultFromStandardInput) {
  // The run by path is the reference: the output must not depend on where the vault came from.
  const CliResult by_path = run_cli({"info", vault_.vault});
  const CliResult by_stdin = run_cli({"info", "-"}, with_stdin(vault_text()));
  EXPECT_EQ(by_stdin.status, 0) << by_stdin.err;
  EXPECT_EQ(by_stdin.out, by_path.out);
  const CliResult listed = run_cli({"list", "-", "--long", "--device-key-file", vault_.device_key},
                                   with_stdin(vault_text()));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find(vault_.ids[0]), std::string::npos) << listed.out;
  // Words count from 1, so 12 is the last word of this phrase.
  const CliResult word = run_cli(
      {"reveal", "-", vault_.ids[0], "--word", "12", "--device-key-file", vault_.device_key},
      with_stdin(vault_text()));
  EXPECT_EQ(word.out, "about\n") << word.err;
}

TEST_F(CliScripting, IdPrefixesMatchInEitherCase) {
  std::string upper = vault_.ids[0].substr(0, 6);
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const CliResult word = run_cli(
      {"reveal", vault_.vault, upper, "--word", "1", "--device-key-file", vault_.device_key});
  EXPECT_EQ(word.status, 0) << word.err;
  EXPECT_EQ(word.out, "abandon\n");
}

TEST_F(CliScripting, StandardInputForTwoInputsIsAUsageErrorBeforeAnythingIsRead) {
  // In the first case the phrase is the other claim on standard input, as no option names a source
  // for it. In the other two it is the vault. The id x need not match an entry, since the refusal
  // comes before any lookup.
  const std::vector<std::string> cases[] = {
      {"add", vault_.vault, "--name", "n", "--chain", "bitcoin", "--password-file", "-",
       "--recovery-key-file", vault_.recovery_key},
      {"list", "-", "--password-file", "-", "--recovery-key-file", vault_.recovery_key},
      {"reveal", "-", "x", "--word", "1", "--device-key-file", "-"},
  };
  for (const std::vector<std::string>& args : cases) {
    const CliResult result = run_cli(args, with_stdin(std::string(kPassword) + "\n"));
    EXPECT_EQ(result.status, 2) << args[0] << "\n" << result.err;
    EXPECT_EQ(result.out, "");
  }
  const CliResult add = run_cli(cases[0], with_stdin(std::string(kPassword) + "\n"));
  EXPECT_NE(add.err.find("Die Standardeingabe kann nur für eine Eingabe verwendet werden"),
            std::string::npos)
      << add.err;
  EXPECT_EQ(read_bytes(vault_.vault), bytes_);
  // A vault read from standard input has no file to write the change back to, so even a confirmed
  // delete is a usage error.
  const CliResult change = run_cli({"delete", "-", vault_.ids[0], "--yes"});
  EXPECT_EQ(change.status, 2);
  EXPECT_NE(unwrapped(change.err).find("kann nur gelesen, nicht geändert werden"),
            std::string::npos)
      << change.err;
}

TEST_F(CliScripting, ADeviceKeyFileFromExportOpensTheVault) {
  const std::string key_file = dir_.file("export.key");
  const CliResult exported =
      run_cli({"device-key", "export", vault_.vault, key_file, "--password-file", vault_.password,
               "--recovery-key-file", vault_.recovery_key});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(read_bytes(key_file), read_bytes(vault_.device_key)) << "32 raw bytes, as the app's";
  // The keyword struct is required because the function stat hides the type of the same name.
  struct stat info {};
  ASSERT_EQ(stat(key_file.c_str(), &info), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const CliResult listed = run_cli({"list", vault_.vault, "--device-key-file", key_file});
  EXPECT_EQ(listed.status, 0) << listed.err;

  // An existing file is refused with status 1, a failure while running, whereas standard output as
  // the target below is a usage error, status 2, and prints nothing of the key.
  const CliResult again = run_cli(
      {"device-key", "export", vault_.vault, key_file, "--device-key-file", vault_.device_key});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("existiert bereits"), std::string::npos) << again.err;
  const CliResult to_stdout =
      run_cli({"device-key", "export", vault_.vault, "-", "--device-key-file", vault_.device_key});
  EXPECT_EQ(to_stdout.status, 2);
  EXPECT_EQ(to_stdout.out, "");
}

}  // namespace
}  // namespace tindlebox::testing
