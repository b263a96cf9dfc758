// The road a user takes on the desktop, through the executable, with every secret from a
// file: a new recovery key, a new vault at the real creation cost, phrases in two languages
// added, listed, revealed word by word and deleted again.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"

namespace tindlebox::testing {
namespace {

// Takes vaults through their life with runs of the executable that share nothing but files, so
// what one command writes the next must be able to read. The first test is a chain: the key and
// password files open the vault, the ids that ids_in picks from a listing choose the entries to
// reveal and delete, and a failed step stops it because later ones would mean nothing. The other
// two cover a key made together with its vault, and an entry name full of control characters.
std::vector<std::string> ids_in(const std::string& listing) {
  std::vector<std::string> ids;
  const std::regex id("\\b[0-9a-f]{32}\\b");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), id);
       it != std::sregex_iterator(); ++it) {
    ids.push_back(it->str());
  }
  return ids;
}

TEST(CliEndToEnd, CreateAddListRevealDeleteWithSecretsFromFiles) {
  const TempDir dir;
  const std::string vault = dir.file("backup.tbx");
  const std::string password = dir.file("pw.txt");
  const std::string key = dir.file("key.txt");
  write_bytes(password, std::string(kPassword) + "\n");

  const CliResult generated = run_cli({"key", "new", "--no-qr"});
  ASSERT_EQ(generated.status, 0) << generated.err;
  ASSERT_EQ(generated.out.size(), 78u) << generated.out;  // the 77-character key and a line feed
  EXPECT_EQ(generated.out.rfind("TBRK-", 0), 0u);
  // The output goes into the file unchanged, line feed included, as a shell redirection would do
  // it.
  write_bytes(key, generated.out);
  const std::vector<std::string> secrets{"--password-file", password, "--recovery-key-file", key};
  // Takes the arguments by value and returns the extended copy, so `secrets` stays the same for
  // all the commands that use it.
  auto with_secrets = [&](std::vector<std::string> args) {
    args.insert(args.end(), secrets.begin(), secrets.end());
    return args;
  };

  const CliResult created = run_cli(with_secrets({"create", vault}));
  ASSERT_EQ(created.status, 0) << created.err;
  struct stat info {};
  ASSERT_EQ(stat(vault.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // 64 KiB and 208 bytes. The info output near the end must still say 65744 after two additions
  // and a deletion, so the size does not give away how much is stored.
  EXPECT_EQ(info.st_size, 65744);
  const std::vector<std::string> vault_ids = ids_in(created.out);
  ASSERT_EQ(vault_ids.size(), 1u) << created.out;

  const std::vector<std::uint8_t> first_file = read_bytes(vault);
  const CliResult again = run_cli(with_secrets({"create", vault}));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("existiert bereits"), std::string::npos) << again.err;
  // The refusal has to leave the existing vault untouched, byte for byte; the message alone would
  // not show that.
  EXPECT_EQ(read_bytes(vault), first_file);

  const CliResult english =
      run_cli(with_secrets({"add", vault, "--name", "Ledger alt", "--chain", "bitcoin"}),
              with_stdin(std::string(kEnglish12) + "\n"));
  ASSERT_EQ(english.status, 0) << english.err;
  const CliResult japanese =
      run_cli(with_secrets({"add", vault, "--name", "Reserve", "--chain", "ethereum"}),
              with_stdin(std::string(kJapanese12)));
  ASSERT_EQ(japanese.status, 0) << japanese.err;
  // Neither addition may leave a temporary or backup file beside the vault.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"backup.tbx", "key.txt", "pw.txt"}));

  // ids_in matches whole ids of 32 digits, and without --long the list shows shortened ones.
  const CliResult listed = run_cli(with_secrets({"list", vault, "--long"}));
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Ledger alt"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Englisch"), std::string::npos);
  EXPECT_NE(listed.out.find("Reserve"), std::string::npos);
  EXPECT_NE(listed.out.find("Japanisch"), std::string::npos);
  EXPECT_NE(listed.out.find("ethereum"), std::string::npos);
  const std::vector<std::string> ids = ids_in(listed.out);
  ASSERT_EQ(ids.size(), 2u) << listed.out;
  // Ties ids[0] to the English phrase, which the reveal and delete steps below rely on.
  EXPECT_NE(english.out.find(ids[0]), std::string::npos) << english.out;

  // Words count from 1. If they were counted from 0, \"11\" would give the twelfth word,
  // \"about\", and fail here.
  const std::vector<std::pair<std::string, std::string>> words{
      {"1", "abandon"}, {"11", "abandon"}, {"12", "about"}};
  for (const auto& [number, word] : words) {
    const CliResult revealed =
        run_cli(with_secrets({"reveal", vault, ids[0].substr(0, 8), "--word", number}));
    EXPECT_EQ(revealed.status, 0) << revealed.err;
    EXPECT_EQ(revealed.out, word + "\n") << number;
  }
  const CliResult first_japanese = run_cli(with_secrets({"reveal", vault, ids[1], "--word", "1"}));
  EXPECT_EQ(first_japanese.out,
            "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97"
            "\xe3\x82\x93\n");

  // Five digits of the id are enough to choose the entry, and --yes takes the place of the
  // question, which could not be answered without a terminal.
  const CliResult deleted = run_cli(with_secrets({"delete", vault, ids[0].substr(0, 5), "--yes"}));
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  const CliResult after = run_cli(with_secrets({"list", vault, "--long"}));
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out.find("Ledger alt"), std::string::npos) << after.out;
  // Exactly the other id must remain, which shows that the right entry went and that the survivor
  // kept its id.
  EXPECT_EQ(ids_in(after.out), std::vector<std::string>{ids[1]});

  // No secrets are passed: the id, the sizes and the cost can be read from a vault that stays
  // locked.
  const CliResult shown = run_cli({"info", vault});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find(vault_ids[0]), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("65744 Bytes"), std::string::npos);
  EXPECT_NE(shown.out.find("64 KiB"), std::string::npos);
  // Pins the real creation cost, 131072 KiB being 128 MiB. A change to the default has to be made
  // here too.
  EXPECT_NE(shown.out.find("131072 KiB, 4 Durchläufe, Parallelität 2"), std::string::npos);

  // Standard error is no terminal here: no progress line on it.
  for (const CliResult* run : {&created, &english, &listed, &deleted}) {
    EXPECT_EQ(run->err.find("Argon2id"), std::string::npos) << run->err;
  }
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"backup.tbx", "key.txt", "pw.txt"}));
}

TEST(CliEndToEnd, NewKeyIsShownOnceTheVaultIsWrittenAndOpensIt) {
  const TempDir dir;
  const std::string vault = dir.file("neu.tbx");
  write_bytes(dir.file("pw.txt"), std::string(kPassword) + "\n");
  // With no terminal there is nobody to type groups back, so the vault is written without that
  // question.
  const CliResult created =
      run_cli({"create", vault, "--new-key", "--password-file", dir.file("pw.txt")});
  ASSERT_EQ(created.status, 0) << created.err;
  // The key, then the QR code (drawn plainly, since standard output is no terminal).
  const std::string key = created.out.substr(0, created.out.find('\n'));
  ASSERT_EQ(key.size(), 77u) << created.out;
  EXPECT_NE(created.out.find("█"), std::string::npos);
  // No escape sequences may end up in a pipe or file, where they would be stray bytes around the
  // code.
  EXPECT_EQ(created.out.find("\033["), std::string::npos);
  write_bytes(dir.file("key.txt"), key + "\n");

  const CliResult listed = run_cli({"list", vault, "--password-file", dir.file("pw.txt"),
                                    "--recovery-key-file", dir.file("key.txt")});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("keine Einträge"), std::string::npos) << listed.out;
}

TEST(CliEndToEnd, ControlCharactersFromTheFileNeverReachTheTerminal) {
  // A name is outside input: an escape sequence in it must not rewrite the user's screen.
  const TempDir dir;
  // The name holds ESC, BEL and U+009B, a single character that terminals may treat like ESC and
  // \"[\". A hex escape takes in all hex digits after it, so the text behind one must not begin
  // with a digit or a letter from a to f.
  const CheapVault vault = make_cheap_vault(
      dir, {{"B\xc3\xb6se\x1b]0;gekapert\x07\x1b[2J\xc2\x9bName", std::string(kEnglish12)}});
  const CliResult listed = run_cli({"list", vault.vault, "--device-key-file", vault.device_key});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.find('\x1b'), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find('\x07'), std::string::npos);
  EXPECT_EQ(listed.out.find("\xc2\x9b"), std::string::npos);
  // Each control character becomes U+FFFD and the harmless rest stays readable: BEL and the ESC
  // after it give two in a row, while the two bytes of the ö come through unchanged.
  EXPECT_NE(listed.out.find("B\xc3\xb6se\xef\xbf\xbd]0;gekapert\xef\xbf\xbd\xef\xbf\xbd[2J"),
            std::string::npos)
      << listed.out;
}

}  // namespace
}  // namespace tindlebox::testing
