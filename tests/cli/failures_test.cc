// What goes wrong, through the executable: every vault failure ends with its exit status (3 for
// password or recovery key, 4 for a file that is not a readable vault whatever the credentials,
// 1 otherwise) and the library's German
// message and leaves the file as it was; every misuse ends with 2 and the command's usage; a
// write that fails midway leaves the old file byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "recovery/recovery_key.h"
#include "support/not_utf8.h"

namespace tindlebox::testing {
namespace {

// Runs the tindlebox executable through run_cli and checks its exit status, its output and the
// bytes on disk. SetUp builds a small two-entry vault in a temporary folder and keeps its bytes in
// original_, which the tests compare with the file after a run. Most vault tests add the
// credentials to a command line with with() and secrets(), or leave them out on purpose: with no
// terminal, reaching a prompt would give status 2, so another status shows how early the tool
// stopped. The help and validate tests at the end need no vault and use no fixture.
class CliFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture object for each test, so a test may add files to dir_ or
    // change the vault without affecting the next one. Tests rely on there being two entries with
    // 12 words each: ids[1] is deleted in one test and ids[0] is asked for word 13 in another.
    vault_ = make_cheap_vault(
        dir_, {{"Ledger alt", std::string(kEnglish12)}, {"Reserve", std::string(kJapanese12)}});
    // Must be read after the vault is made and before the first run of the tool, because it stands
    // for the untouched file in the later comparisons.
    original_ = read_bytes(vault_.vault);
  }

  // The device key is left out because the tool refuses --device-key-file together with
  // --password-file as a usage error. Tests that want it pass that option themselves.
  std::vector<std::string> secrets() const {
    return {"--password-file", vault_.password, "--recovery-key-file", vault_.recovery_key};
  }
  // Takes args by value, so the caller's list stays as it was and one command can be reused with
  // other credentials. The extra options go to the end, which keeps the command word and its
  // positional arguments in front.
  std::vector<std::string> with(std::vector<std::string> args,
                                const std::vector<std::string>& more) const {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  TempDir dir_;
  CheapVault vault_;
  std::vector<std::uint8_t> original_;
};

TEST_F(CliFailures, VaultFailuresExitWithTheirStatusAndTheLibrarysMessage) {
  write_bytes(dir_.file("wrong-pw.txt"), "korrekt pferd batteriE\n");
  // A freshly generated key is well formed with a correct checksum, so it passes the format check
  // and fails only when the vault is opened. That is why it shares its message with the wrong
  // password, unlike bad-key.txt.
  write_bytes(dir_.file("other-key.txt"),
              std::string(generate_recovery_key().value().view()) + "\n");
  // The full text has 77 characters. Keeping 70 cuts off the check group of seven, which gives the
  // expected hint that 7 characters are missing.
  write_bytes(dir_.file("bad-key.txt"), vault_.recovery_key_text.substr(0, 70) + "\n");
  std::string random_key(32, '\x5a');
  // 32 bytes is the right length, so this key is tried on the vault and fails there with status 4.
  // The 31 byte key beside it is refused for its length alone with status 1.
  write_bytes(dir_.file("other.key"), random_key);
  write_bytes(dir_.file("short.key"), random_key.substr(0, 31));
  // One byte more than the 8192 that the expected message names as the limit.
  write_bytes(dir_.file("long-pw.txt"), std::string(8193, 'p') + "\n");

  const std::string& vault = vault_.vault;
  // Expected only with a device key. The line break before the hint is part of the comparison, so
  // unwrapped() has to leave it in place.
  const std::string device_key_hint =
      "\nHinweis: Mit einem Geräteschlüssel heisst das meist, dass der Schlüssel zu einem "
      "anderen Vault gehört; sonst ist die Datei beschädigt.";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    // Holds the text without the "tindlebox: " prefix and the final newline; the loop adds both
    // before comparing.
    std::string message;
  } cases[] = {
      {"wrong password",
       {"list", vault, "--password-file", dir_.file("wrong-pw.txt"), "--recovery-key-file",
        vault_.recovery_key},
       3,
       "Masterpasswort oder Recovery-Key ist falsch"},
      {"wrong recovery key",
       {"list", vault, "--password-file", vault_.password, "--recovery-key-file",
        dir_.file("other-key.txt")},
       3,
       "Masterpasswort oder Recovery-Key ist falsch"},
      {"malformed recovery key",
       {"list", vault, "--password-file", vault_.password, "--recovery-key-file",
        dir_.file("bad-key.txt")},
       3,
       "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme\nHinweis: Es fehlen 7 Zeichen "
       "(13 Gruppen zu vier und eine Prüfgruppe zu sieben Zeichen)."},
      {"device key of another vault",
       {"list", vault, "--device-key-file", dir_.file("other.key")},
       4,
       "Vault-Datei ist beschädigt oder manipuliert" + device_key_hint},
      {"device key too short",
       {"list", vault, "--device-key-file", dir_.file("short.key")},
       1,
       "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge"},
      {"unknown id", with({"reveal", vault, "0abc", "--word", "1"}, secrets()), 1,
       "Eintrag wurde nicht gefunden"},
      {"unknown id on delete", with({"delete", vault, "0123456789abcdef", "--yes"}, secrets()), 1,
       "Eintrag wurde nicht gefunden"},
      {"password file over the limit",
       {"list", vault, "--password-file", dir_.file("long-pw.txt"), "--recovery-key-file",
        vault_.recovery_key},
       1,
       dir_.file("long-pw.txt") + ": Eingabe ist zu lang (höchstens 8192 Bytes)"},
      {"missing vault file", with({"list", dir_.file("nirgends.tbx")}, secrets()), 4,
       "Lesen fehlgeschlagen: " + dir_.file("nirgends.tbx") +
           ": Datei oder Verzeichnis nicht gefunden"},
  };
  for (const Case& c : cases) {
    const CliResult result = run_cli(c.args, with_stdin(std::string(kEnglish12)));
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    // Compares the whole error output, so an extra line, such as a usage text after a vault
    // failure, fails the test too.
    EXPECT_EQ(unwrapped(result.err), "tindlebox: " + c.message + "\n") << c.what;
    // Checked after each case, since the cases share one vault: a change made by one would falsify
    // those after it.
    EXPECT_EQ(read_bytes(vault), original_) << c.what;
  }
}

TEST_F(CliFailures, DamagedFilesAreReportedBeforeAnythingIsAsked) {
  // Without secret files and without a terminal, a prompt would be a usage error (exit 2): the
  // file is looked at first.
  std::vector<std::uint8_t> flipped = original_;
  // One flipped bit leaves the size and the start of the file alone, so the cheap checks pass and
  // the damage shows only on opening. The flipped.tbx cases therefore carry credentials, while the
  // short, long and v2 cases need none.
  flipped[flipped.size() - 100] ^= 0x01;
  write_bytes(dir_.file("flipped.tbx"),
              std::string_view(reinterpret_cast<const char*>(flipped.data()), flipped.size()));
  write_bytes(dir_.file("short.tbx"), std::string(207, 'T'));
  // One byte more than the header's length field says: info reads no further than the header
  // and still finds it from the size.
  write_bytes(dir_.file("long.tbx"),
              std::string(reinterpret_cast<const char*>(original_.data()), original_.size()) + "x");
  std::vector<std::uint8_t> version_two = original_;
  // The byte at offset 8 holds the format version. Everything else stays valid, so the refusal has
  // to name the version instead of calling the format invalid.
  version_two[8] = 2;
  write_bytes(
      dir_.file("v2.tbx"),
      std::string_view(reinterpret_cast<const char*>(version_two.data()), version_two.size()));

  // There is no label field here: args[1], the file's path, names the case in failure output, so
  // each case needs at least two arguments.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"list", dir_.file("short.tbx")}, 4, "Ungültiges Vault-Format"},
      {{"info", dir_.file("short.tbx")}, 4, "Ungültiges Vault-Format"},
      {{"info", dir_.file("long.tbx")}, 4, "Ungültiges Vault-Format"},
      {{"add", dir_.file("v2.tbx"), "--name", "n", "--chain", "c"},
       4,
       "Nicht unterstützte Vault-Version"},
      {with({"list", dir_.file("flipped.tbx")}, secrets()), 4,
       "Vault-Datei ist beschädigt oder manipuliert"},
      // With a device key the same damage cannot be told from a wrong key: the same status
      // as with password and key, and a hint.
      {with({"list", dir_.file("flipped.tbx")}, {"--device-key-file", vault_.device_key}), 4,
       "Vault-Datei ist beschädigt oder manipuliert\nHinweis: Mit einem Geräteschlüssel heisst "
       "das meist, dass der Schlüssel zu einem anderen Vault gehört; sonst ist die Datei "
       "beschädigt."},
  };
  for (const Case& c : cases) {
    const CliResult result = run_cli(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1] << "\n" << result.err;
    EXPECT_EQ(unwrapped(result.err), "tindlebox: " + c.message + "\n") << c.args[1];
  }
}

TEST_F(CliFailures, AnAmbiguousIdPrefixNamesTheCandidates) {
  // Among 17 entries two ids share their first hex digit.
  std::vector<std::pair<std::string, std::string>> entries;
  // The entries all hold the same phrase and differ by name only; what matters here is their ids.
  for (int i = 0; i < 17; ++i) entries.emplace_back("Konto " + std::to_string(i), kEnglish12);
  const TempDir many_dir;
  const CheapVault many = make_cheap_vault(many_dir, entries);
  std::string prefix;
  std::vector<std::string> sharing;
  for (const std::string& id : many.ids) {
    for (const std::string& other : many.ids) {
      // Compares addresses, so an id is not paired with itself. The search does not stop at the
      // first hit; the last pair found decides. With ids starting 3a and 3f, the prefix becomes
      // "3".
      if (&id != &other && id[0] == other[0]) prefix = id.substr(0, 1);
    }
  }
  // Has to stop the test here: an empty prefix would match each id below, and the tool would
  // refuse it as misuse with status 2.
  ASSERT_FALSE(prefix.empty());
  for (const std::string& id : many.ids) {
    // rfind with position 0 looks only at the start of the id, so this means "starts with prefix".
    if (id.rfind(prefix, 0) == 0) sharing.push_back(id);
  }
  const std::vector<std::uint8_t> before = read_bytes(many.vault);
  // One command that reads and one that writes. With --yes nothing asks back, so delete must
  // refuse by itself instead of picking one of the candidates.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"reveal", many.vault, prefix, "--word", "1"},
        std::vector<std::string>{"delete", many.vault, prefix, "--yes"}}) {
    const CliResult result = run_cli(with(command, {"--device-key-file", many.device_key}));
    // Status 1 and not 2: a single hex digit is a well-formed id prefix, and only the opened vault
    // shows that it fits several entries.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("ID „" + prefix + "“ ist nicht eindeutig"), std::string::npos)
        << result.err;
    for (const std::string& id : sharing) {
      // Searches the raw output, not the unwrapped one, so each candidate's id must be printed in
      // one piece for the user to copy.
      EXPECT_NE(result.err.find(id), std::string::npos) << result.err;
    }
    // Nothing on standard output means that reveal showed no word of any candidate.
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(read_bytes(many.vault), before);
}

// The bad phrase is the valid one with its last five characters replaced by "abandon". Its words
// are all in the word list and their number is right, so only the checksum can fail, which is what
// the expected hint says.
TEST_F(CliFailures, AnInvalidPhraseIsRefusedBeforeTheVaultIsOpened) {
  // No secret files: the refusal comes before any prompt could be needed.
  const std::string bad = std::string(kEnglish12.substr(0, kEnglish12.size() - 5)) + "abandon";
  const CliResult result =
      run_cli({"add", vault_.vault, "--name", "n", "--chain", "bitcoin"}, with_stdin(bad));
  // A prompt for the password would have ended with 2, so 1 shows that the phrase was checked
  // first.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(unwrapped(result.err),
            "tindlebox: BIP39-Phrase ist ungültig: Wortliste oder Prüfsumme stimmt nicht\n"
            "Hinweis: Alle Wörter stehen in der Wortliste, aber die Prüfsumme stimmt nicht: ein "
            "Wort ist falsch oder die Reihenfolge vertauscht.\n");
  EXPECT_EQ(read_bytes(vault_.vault), original_);
}

TEST_F(CliFailures, AWriteThatFailsMidwayLeavesTheOldFileByteIdentical) {
  // The vault is 65744 bytes; a file size limit of 32 KiB stops the temporary file halfway.
  const std::vector<std::string> names_before = dir_.list();
  CliOptions half = with_stdin(std::string(kEnglish12));
  // The limit applies to writing only, so the tool can still read the 65744 byte vault. The new
  // file stops at 32768 bytes, with about as much still to come.
  half.file_size_limit = 32768;
  // Entry "Ledger alt" already holds this phrase, hence --allow-duplicate, so that add gets as far
  // as the write. Delete is run as well because it too writes a whole new file instead of changing
  // the old one in place.
  for (const std::vector<std::string>& command :
       {with({"add", vault_.vault, "--name", "Neu", "--chain", "bitcoin", "--allow-duplicate"},
             secrets()),
        with({"delete", vault_.vault, vault_.ids[1], "--yes"}, secrets())}) {
    const CliResult result = run_cli(command, half);
    EXPECT_EQ(result.status, 1) << command[0] << "\n" << result.err;
    EXPECT_NE(result.err.find("Schreiben fehlgeschlagen, die bisherige Datei ist unverändert"),
              std::string::npos)
        << result.err;
    // The system's reason shows that the size limit stopped the write, and not some earlier
    // refusal that also ends with 1.
    EXPECT_NE(result.err.find("Datei zu gross"), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(vault_.vault), original_) << command[0];
    // Compares the folder's whole list of names, so a leftover is found whatever it is called.
    EXPECT_EQ(dir_.list(), names_before) << "temporary file left behind";
  }

  // With create there is no earlier file to keep, so the message must say that none was made; the
  // two checks after it rule out the old file's wording and a report of success.
  const CliResult created = run_cli(
      {"create", dir_.file("neu.tbx"), "--new-key", "--no-qr", "--password-file", vault_.password},
      half);
  EXPECT_EQ(created.status, 1) << created.err;
  EXPECT_NE(created.err.find("Schreiben fehlgeschlagen, es wurde keine Datei angelegt"),
            std::string::npos)
      << created.err;
  EXPECT_EQ(created.err.find("bisherige Datei"), std::string::npos) << created.err;
  EXPECT_EQ(created.out.find("Vault erstellt"), std::string::npos) << created.out;
  EXPECT_EQ(dir_.list(), names_before);

  // The same change without the limit goes through.
  const CliResult added = run_cli(
      with({"add", vault_.vault, "--name", "Neu", "--chain", "bitcoin", "--allow-duplicate"},
           secrets()),
      with_stdin(std::string(kEnglish12)));
  EXPECT_EQ(added.status, 0) << added.err;
  // Shows that the failures above came from the limit and not from the command itself. It proves
  // only that the file changed, not what is in it.
  EXPECT_NE(read_bytes(vault_.vault), original_);
}

TEST_F(CliFailures, SecretsFromStandardInputAndTheDeviceKeyOpenTheVault) {
  // "-" reads the password from standard input. Only the first line counts and its ending is
  // dropped, CR included: otherwise "\r" or the second line would become part of the password and
  // the vault would not open.
  const CliResult by_stdin = run_cli(
      {"list", vault_.vault, "--password-file", "-", "--recovery-key-file", vault_.recovery_key},
      with_stdin(std::string(kPassword) + "\r\nnot part of the password\n"));
  EXPECT_EQ(by_stdin.status, 0) << by_stdin.err;
  EXPECT_NE(by_stdin.out.find("Ledger alt"), std::string::npos);
  const CliResult by_device_key =
      run_cli({"list", vault_.vault, "--device-key-file", vault_.device_key});
  EXPECT_EQ(by_device_key.status, 0) << by_device_key.err;
  // Both kinds of credentials must give the same listing, byte for byte.
  EXPECT_EQ(by_device_key.out, by_stdin.out);
}

TEST_F(CliFailures, MisuseExitsTwoWithTheUsage) {
  const std::string& v = vault_.vault;
  const std::string& id = vault_.ids[0];
  struct Case {
    std::vector<std::string> args;
    // A part of the error text, with the number that the tool reports. A name of " \t " counts as
    // 0 characters because blanks at the ends are not counted; an id of 32 digits plus "0" has 33
    // and is too long; word 99999999999 is reported as position 25, the first one past the maximum
    // of 24, so a huge number does not overflow.
    std::string message;
    // The start of the usage expected for that command. An unknown command gets the general one,
    // but "key old" gets that of "key new", the command it comes closest to.
    std::string usage;
  } cases[] = {
      {{}, "Kein Befehl angegeben", "Aufruf: tindlebox BEFEHL"},
      {{"frobnicate"}, "Unbekannter Befehl „frobnicate“", "Aufruf: tindlebox BEFEHL"},
      {{"key", "old"}, "Unbekannter Befehl „key old“", "Aufruf: tindlebox key new"},
      {{"list"}, "DATEI fehlt", "Aufruf: tindlebox list"},
      {{"info", v, "extra"}, "Überzähliges Argument „extra“", "Aufruf: tindlebox info"},
      {{"list", v, "--verbose"}, "Unbekannte Option „--verbose“", "Aufruf: tindlebox list"},
      {{"list", v, "--password", "geheim"},
       "Geheimnisse werden nie auf der Befehlszeile",
       "Aufruf: tindlebox list"},
      {{"list", v, "--password-file"},
       "Option --password-file erwartet einen Wert",
       "Aufruf: tindlebox list"},
      {{"delete", v, id, "--yes=no"}, "Option --yes nimmt keinen Wert", "Aufruf: tindlebox delete"},
      {{"list", v, "--device-key-file", vault_.device_key, "--password-file", vault_.password},
       "--device-key-file ersetzt",
       "Aufruf: tindlebox list"},
      {{"list", v, "--password-file", "-", "--recovery-key-file", "-"},
       "Die Standardeingabe kann nur für eine Eingabe verwendet werden",
       "Aufruf: tindlebox list"},
      {{"list", v}, "Kein Terminal für die Eingabe vorhanden", "Aufruf: tindlebox list"},
      {with({"reveal", v, id}, secrets()), "ohne Terminal wird nur ein Wort mit --word N gezeigt",
       "Aufruf: tindlebox reveal"},
      {with({"reveal", v, id, "--word", "0"}, secrets()), "--word erwartet eine Wortnummer ab 1",
       "Aufruf: tindlebox reveal"},
      {with({"reveal", v, "", "--word", "1"}, secrets()), "Die Eintrags-ID darf nicht leer sein",
       "Aufruf: tindlebox reveal"},
      {with({"delete", v, id}, secrets()), "mit --yes ohne Rückfrage löschen",
       "Aufruf: tindlebox delete"},
      {with({"add", v, "--chain", "bitcoin"}, secrets()), "Option --name fehlt",
       "Aufruf: tindlebox add"},
      // Checked before anything is read or asked (no secret files, no terminal), each with the
      // limit it breaks.
      {{"add", v, "--name", std::string(81, 'n'), "--chain", "bitcoin"},
       "Der Name muss 1 bis 80 Zeichen lang sein; dieser hat 81",
       "Aufruf: tindlebox add"},
      {{"add", v, "--name", " \t ", "--chain", "bitcoin"},
       "Der Name muss 1 bis 80 Zeichen lang sein; dieser hat 0",
       "Aufruf: tindlebox add"},
      {{"add", v, "--name", "n", "--chain", std::string(81, 'c')},
       "Das Chain-Profil muss 1 bis 80 Bytes lang sein; dieses hat 81",
       "Aufruf: tindlebox add"},
      {{"reveal", v, "xyz", "--word", "1"},
       "Die Eintrags-ID besteht aus Hexadezimalziffern (0 bis 9, a bis f)",
       "Aufruf: tindlebox reveal"},
      {{"delete", v, id + "0", "--yes"},
       "Eine Eintrags-ID hat 32 Zeichen; diese ist länger",
       "Aufruf: tindlebox delete"},
      {{"reveal", v, id, "--word", "25"},
       "Wortposition 25: ein Eintrag hat höchstens 24 Wörter",
       "Aufruf: tindlebox reveal"},
      {{"reveal", v, id, "--word", "99999999999"},
       "Wortposition 25: ein Eintrag hat höchstens 24 Wörter",
       "Aufruf: tindlebox reveal"},
      // Only the opened vault knows the entry's own count.
      {with({"reveal", v, id, "--word", "13"}, secrets()),
       "Wortposition 13: der Eintrag hat 12 Wörter", "Aufruf: tindlebox reveal"},
      {{"create", dir_.file("neu.tbx"), "--new-key", "--recovery-key-file", vault_.recovery_key},
       "--new-key und --recovery-key-file schliessen einander aus",
       "Aufruf: tindlebox create"},
  };
  for (const Case& c : cases) {
    // The first case has no arguments at all, so args[0] must not be read there.
    const std::string shown = c.args.empty() ? "(nothing)" : c.args[0];
    const CliResult result = run_cli(c.args);
    EXPECT_EQ(result.status, 2) << shown << "\n" << result.err;
    // The message is searched in the unwrapped text because a long one may be broken across lines;
    // the usage line is searched as printed.
    EXPECT_NE(unwrapped(result.err).find(c.message), std::string::npos) << shown << "\n"
                                                                        << result.err;
    EXPECT_NE(result.err.find(c.usage), std::string::npos) << shown << "\n" << result.err;
    // Covers the delete cases with --yes too: a command line with one mistake must not be carried
    // out in part.
    EXPECT_EQ(read_bytes(v), original_);
  }
  // Belongs to the last case, the only one that names a new file.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("neu.tbx")));
}

// What a Latin-1 terminal sends for "Müller" is refused before any secret is asked for (none is
// given here, and there is no terminal), with the field and the first bad byte; the vault is
// untouched and still lists.
TEST_F(CliFailures, ANameOrProfileThatIsNotUtf8IsRefusedBeforeAnyPrompt) {
  for (const std::string_view bad : testing::kNotUtf8) {
    const std::string text = std::string("Wallet ").append(bad);
    // One field is spoilt at a time while the other stays valid, so the message has to name the
    // right one.
    for (const auto& [option, field] :
         {std::pair{"--name", "Der Name"}, std::pair{"--chain", "Das Chain-Profil"}}) {
      std::vector<std::string> args = {"add",    vault_.vault, "--name",
                                       "Wallet", "--chain",    "bitcoin"};
      // Index 3 is the value after --name and 5 the value after --chain, so the order of args
      // above must not change. option is a plain C string; without the std::string the comparison
      // would be between two addresses.
      args[option == std::string("--name") ? 3 : 5] = text;
      const CliResult result = run_cli(args, with_stdin(std::string(kOtherEnglish12)));
      EXPECT_EQ(result.status, 2) << option << ": " << result.err;
      // Stops at "(Byte " because the position differs with the bad sequence and the field; the
      // number itself is not checked.
      EXPECT_NE(result.err.find(std::string(field) + " ist kein gültiges UTF-8 (Byte "),
                std::string::npos)
          << result.err;
      EXPECT_EQ(read_bytes(vault_.vault), original_);
    }
  }
  const CliResult listed = run_cli(with({"list", vault_.vault}, secrets()));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Ledger alt"), std::string::npos) << listed.out;
}

TEST(CliHelp, EveryCommandHasGermanHelp) {
  // Several of these lack arguments that the command requires, such as the file for create, so
  // help must be handled before arguments are checked. The first list spells out its type because
  // nested braces alone give the loop no element type to deduce.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"key", "new", "--help"},
                                               {"create", "--help"},
                                               {"info", "-h"},
                                               {"list", "--help"},
                                               {"add", "--help"},
                                               {"reveal", "x", "--help"},
                                               {"delete", "--help"},
                                               {"validate", "--help"},
                                               {"device-key", "export", "--help"},
                                               {"device-key", "--help"}}) {
    const CliResult result = run_cli(args);
    EXPECT_EQ(result.status, 0) << args[0];
    // The usage has to be the very start of standard output. Help that was asked for is a result,
    // so standard error stays empty.
    EXPECT_EQ(result.out.rfind("Aufruf: tindlebox", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

// An invalid phrase is an answer here and not a failure of the tool: the verdict goes to standard
// output in both cases, and scripts can tell them apart by status 0 or 1.
TEST(CliValidate, ExitStatusIsTheVerdict) {
  struct Case {
    // Given with and without a final newline; both must be read alike. Twelve times "abandon",
    // word 0 of the list, encodes 128 zero bits and checksum bits 0000, but the checksum of those
    // bits is 0011, so it fails. Two words fail on their number alone and get a different message.
    std::string phrase;
    int status;
    std::string out;
  } cases[] = {
      {std::string(kEnglish12) + "\n", 0,
       "Gültig: 12 Wörter, Englisch. BIP39-Wortliste und Prüfsumme sind gültig\n"},
      {std::string(kJapanese12), 0,
       "Gültig: 12 Wörter, Japanisch. BIP39-Wortliste und Prüfsumme sind gültig\n"},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abandon",
       1, "BIP39-Phrase ist ungültig: Wortliste oder Prüfsumme stimmt nicht\n"},
      {"abandon abandon", 1,
       "BIP39-Phrase ist ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter\n"},
  };
  for (const Case& c : cases) {
    const CliResult result = run_cli({"validate"}, with_stdin(c.phrase));
    EXPECT_EQ(result.status, c.status) << c.phrase;
    EXPECT_EQ(result.out, c.out);
  }
}

}  // namespace
}  // namespace tindlebox::testing
