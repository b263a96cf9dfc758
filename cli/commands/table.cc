// The command table with the usage and help texts of each command beside the options they
// describe; the tool's other texts are in texts.cc.
#include <algorithm>

#include "cli/commands/commands.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/texts.h"

namespace tindlebox::cli {
namespace {

// The credential rules are shared so that their wording is the same everywhere. create lists this
// one and the recovery key rule itself. Commands with opens_vault set get both, and the device key
// rule, from all_options(), so they must not list them again or the help would show them twice.
const OptionRule kPasswordFile{
    "password-file", true, "PFAD",
    "Masterpasswort aus der ersten Zeile von PFAD („-“: Standardeingabe)"};
const OptionRule kRecoveryKeyFile{
    "recovery-key-file", true, "PFAD",
    "Recovery-Key aus der ersten Zeile von PFAD („-“: Standardeingabe)"};
// "statt beider" refers to the two rules above, so this one has to follow them wherever the three
// stand together, as all_options() arranges.
const OptionRule kDeviceKeyFile{"device-key-file", true, "PFAD",
                                "statt beider: der Geräteschlüssel (32 Bytes) aus PFAD"};
// Used by add and delete. The 10 is only prose: nothing in the table sets it, so the text must be
// changed by hand if the default changes.
const OptionRule kWait{"wait", true, "SEKUNDEN",
                       "so lange auf einen anderen schreibenden Vorgang warten (Vorgabe 10)"};
// The members of each command's --json document, in their order.
const OptionRule kJsonInfo{
    "json",
    false,
    {},
    "als JSON: vault_id, file_size, format_version, cipher, kdf, memory_kib, "
    "iterations, parallelism, factor_model, padding"};
const OptionRule kJsonList{"json",
                           false,
                           {},
                           "als JSON: schema, created_at, updated_at, entries (je id, name, "
                           "chain_id, word_count, language, created_at, last_verified_at: wann "
                           "die Phrase zuletzt als Ganzes geprüft wurde, beim Hinzufügen; "
                           "Zeiten in Sekunden seit 1970)"};
const OptionRule kJsonCheck{"json",
                            false,
                            {},
                            "als JSON: ok, checked, damaged, entries (je id, name, ok, problem, "
                            "message); problem ist none, does_not_open, unreadable, "
                            "invalid_phrase, word_count oder language"};
const OptionRule kJsonValidate{"json", false, {}, "als JSON: valid, word_count, language, message"};
// The chain profiles the shells offer for --chain; any other text within the bounds is taken.
constexpr std::string_view kCommonChains =
    "bitcoin ethereum litecoin dogecoin bitcoin-cash monero solana cardano polkadot tron";
const OptionRule kNoQr{"no-qr", false, {}, "den Key nicht als QR-Code zeichnen"};

// The static vector is built on the first call and not changed afterwards, so the references and
// spans handed out below stay valid while the program runs. An entry gives name, positionals,
// usage options, summary, description, own options, opens_vault and the function to run, in that
// order. The order of the entries is also the order in which overview() prints them.
const std::vector<Command>& table() {
  static const std::vector<Command> kTable{
      {"key new",
       {},
       "[--no-qr]",
       "neuen Recovery-Key erzeugen",
       "Erzeugt einen neuen Recovery-Key und zeigt ihn als Text und als QR-Code. In eine\n"
       "Datei oder Pipe ist die erste Zeile der Ausgabe der Key selbst; am Terminal steht er\n"
       "unter dem QR-Code (der wegbleibt, wenn er mit dem Key nicht auf den Bildschirm passt).\n",
       {kNoQr},
       false,
       run_key_new},
      {"create",
       {"DATEI"},
       "[--new-key] [--no-qr] [--yes] [Optionen]",
       "neuen Vault erstellen",
       "Erstellt einen neuen, leeren Vault in DATEI. Fragt zweimal nach dem Masterpasswort\n"
       "(12 bis 1024 Bytes) und nach dem Recovery-Key, oder erzeugt mit --new-key einen neuen,\n"
       "zeigt ihn und lässt am Terminal zwei seiner Gruppen (zufällig gewählt) eingeben, bevor\n"
       "der Vault entsteht.\n"
       "Eine bestehende DATEI wird nie überschrieben.\n",
       {{"new-key", false, {}, "einen neuen Recovery-Key erzeugen und anzeigen"},
        kNoQr,
        {"yes", false, {}, "ohne Abfrage des neuen Keys (für Skripte)"},
        kPasswordFile,
        kRecoveryKeyFile},
       false,
       run_create},
      {"info",
       {"DATEI"},
       "[--json]",
       "Vault-ID und Schutzparameter zeigen",
       "Zeigt Vault-ID, Dateigrösse, Padding-Stufe und die Schutzparameter von DATEI\n"
       "(- = Standardeingabe). Fragt nach nichts und entschlüsselt nichts.\n",
       {kJsonInfo},
       false,
       run_info},
      {"list",
       {"DATEI"},
       "[--long] [--json] [Optionen]",
       "Einträge auflisten",
       "Öffnet den Vault (- = Standardeingabe) und listet seine Einträge: Name, Chain-Profil,\n"
       "Wortzahl, Sprache, Erstellungsdatum (Ortszeit) und den Anfang der ID, der sie\n"
       "eindeutig macht. Am Terminal passt die Tabelle in seine Breite (lange Namen werden\n"
       "gekürzt). Mit --long steht jedes Feld ganz da, dazu, wann die Phrase zuletzt als\n"
       "Ganzes geprüft wurde (die Bibliothek tut es beim Hinzufügen); passt diese Tabelle\n"
       "nicht ins Terminal, steht jeder Eintrag als Block für sich.\n",
       {{"long", false, {}, "alle Felder ganz zeigen, die IDs vollständig"}, kJsonList},
       true,
       run_list},
      {"check",
       {"DATEI"},
       "[--json] [Optionen]",
       "jeden Eintrag prüfen (zeigt kein Wort)",
       "Öffnet den Vault (- = Standardeingabe) und prüft jeden Eintrag: ob sich seine\n"
       "Phrase öffnen lässt, ob sie eine gültige BIP39-Phrase ist (Wortliste und Prüfsumme)\n"
       "und ob Wortzahl und Sprache zum Eintrag passen. Zeigt je Eintrag eine Zeile und eine\n"
       "Zusammenfassung, nie ein Wort. Exit-Status 0: alle in Ordnung, 1: mindestens einer\n"
       "nicht.\n",
       {kJsonCheck},
       true,
       run_check},
      {"add",
       {"DATEI"},
       "--name NAME --chain PROFIL [Optionen]",
       "Recovery-Phrase hinzufügen",
       "Fügt dem Vault eine Recovery-Phrase hinzu. Die Phrase wird ohne Echo am Terminal\n"
       "abgefragt, oder von der Standardeingabe gelesen, wenn diese kein Terminal ist; sie wird\n"
       "geprüft, bevor der Vault geöffnet wird. Der Vault bleibt bis zum Schreiben für andere\n"
       "schreibende Vorgänge gesperrt.\n"
       "Das Chain-Profil sagt, wofür die Phrase gilt (etwa bitcoin); es wird mit ihr versiegelt\n"
       "und bleibt beim Eintrag. Es ist freier Text; die Vervollständigung der Shell bietet\n"
       "die üblichen an.\n"
       "Ein falsches Masterpasswort oder ein falscher Recovery-Key wird am Terminal bis zu\n"
       "dreimal erfragt, ohne dass die Phrase noch einmal einzugeben ist.\n",
       {{"name", true, "NAME", "Anzeigename des Eintrags (1 bis 80 Zeichen)"},
        {"chain", true, "PROFIL",
         "Chain-Profil: für welche Blockchain die Phrase gilt, z. B. bitcoin oder ethereum; "
         "freier Text von 1 bis 80 Bytes, fest an die versiegelte Phrase gebunden",
         kCommonChains},
        {"allow-duplicate",
         false,
         {},
         "auch hinzufügen, wenn die Phrase schon im Vault steht (sonst am Terminal "
         "eine Rückfrage, in Skripten ein Fehler)"},
        kWait},
       true,
       run_add},
      {"reveal",
       {"DATEI", "ID"},
       "[--word N] [Optionen]",
       "Wörter eines Eintrags einzeln zeigen",
       "Zeigt die Wörter eines Eintrags einzeln am Terminal: Enter zeigt das nächste, das Wort\n"
       "wird danach gelöscht. Mit --word N nur das N-te Wort (ab 1), auf der Standardausgabe.\n"
       "ID darf jeder eindeutige Anfang der Eintrags-ID sein, gross oder klein geschrieben.\n",
       {{"word", true, "N", "nur das Wort Nummer N zeigen"}},
       true,
       run_reveal},
      {"delete",
       {"DATEI", "ID"},
       "[--yes] [Optionen]",
       "Eintrag löschen",
       "Löscht einen Eintrag nach Rückfrage und schreibt den Vault neu.\n"
       "ID darf jeder eindeutige Anfang der Eintrags-ID sein, gross oder klein geschrieben.\n",
       {{"yes", false, {}, "ohne Rückfrage löschen"}, kWait},
       true,
       run_delete},
      {"validate",
       {},
       "[--json]",
       "Recovery-Phrase prüfen",
       "Prüft eine Recovery-Phrase gegen die zehn BIP39-Wortlisten und ihre Prüfsumme. Die\n"
       "Phrase wird ohne Echo am Terminal abgefragt, oder von der Standardeingabe gelesen, wenn\n"
       "diese kein Terminal ist. Exit-Status 0: gültig, 1: ungültig.\n",
       {kJsonValidate},
       false,
       run_validate},
      {"completion",
       {"SHELL"},
       "",
       "Vervollständigung für bash, zsh oder fish",
       "Gibt ein Skript aus, mit dem die Shell Befehle, Optionen und Dateinamen von tindlebox\n"
       "vervollständigt. SHELL ist bash, zsh oder fish. Zum Beispiel in ~/.bashrc:\n"
       "source <(tindlebox completion bash)\n",
       {},
       false,
       run_completion},
      {"device-key export",
       {"DATEI", "SCHLÜSSELDATEI"},
       "[Optionen]",
       "Geräteschlüssel in Datei schreiben",
       "Öffnet den Vault und schreibt seinen Geräteschlüssel (32 Bytes, wie die App ihn\n"
       "exportiert) in die neue Datei SCHLÜSSELDATEI (Modus 0600; eine bestehende wird nie\n"
       "überschrieben). Mit --device-key-file öffnet sie den Vault später ohne Masterpasswort\n"
       "und Recovery-Key.\n",
       {},
       true,
       run_device_key_export},
  };
  return kTable;
}

// A name without a space comes back whole, because find() then yields npos and substr() takes
// everything: "info" stays "info", while "device-key export" becomes "device-key".
std::string first_word(std::string_view name) {
  return std::string(name.substr(0, name.find(' ')));
}

// Works on a copy, so the table keeps only each command's own options. The credential options go
// to the end: add lists four of its own and comes out with seven. Help, rules_of() and
// options_of() all use this list, which keeps them in agreement.
std::vector<OptionRule> all_options(const Command& command) {
  std::vector<OptionRule> options = command.options;
  if (command.opens_vault)
    options.insert(options.end(), {kPasswordFile, kRecoveryKeyFile, kDeviceKeyFile});
  return options;
}

}  // namespace

// The line breaks inside a description only serve the layout of the table; the text is joined into
// one paragraph and broken again to the given width. A blank line would therefore not survive as a
// paragraph break. The trailing feeds go first, or they would turn into spaces at the end.
std::string reflowed(std::string_view description, std::size_t width) {
  std::string joined(description);
  while (!joined.empty() && joined.back() == '\n') joined.pop_back();
  // wrap_text() breaks at spaces only and would count a word with a line feed inside as one long
  // word.
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  return wrap_text(joined, 0, width);
}

std::span<const Command> command_table() { return table(); }

// Matches the leading arguments against the names in the table. `words` tells the caller how many
// arguments the name used up: 1 for "list", 2 for "key new". It is set only when a command is
// returned, whereas `group` is also set when a two-word name fails on its second word.
const Command& find_command(std::span<const std::string_view> args, std::size_t& words,
                            const Command*& group) {
  group = nullptr;
  // Has to come before the loop, which reads args[0] without a further check.
  if (args.empty()) throw UsageError(std::string(text::kNoCommand));
  for (const Command& command : table()) {
    const std::string first = first_word(command.name);
    if (args[0] != first) continue;
    // `first` is the start of the name, so equal lengths mean that the name is a single word and
    // the match is complete.
    if (first.size() == command.name.size()) {
      words = 1;
      return command;
    }
    // Set before the second word is looked at, so that the caller still has the group when the
    // UsageError below is thrown.
    group = &command;
    // The + 1 steps over the space: for "key new" `first` has 3 characters and the rest from
    // position 4 is "new".
    const std::string_view second = command.name.substr(first.size() + 1);
    if (args.size() >= 2 && args[1] == second) {
      words = 2;
      return command;
    }
    // Help asked for the group alone, as in "key --help", is answered with the group's command.
    // Only one word counts as used, so the help option is still among the remaining arguments.
    if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
      words = 1;
      return command;
    }
    // This throw ends the search at the first entry with a matching first word. A first word may
    // therefore stand in the table only once: a second entry beginning with "key" would never be
    // reached. The size is tested first because args[1] exists only from two arguments on.
    throw UsageError(args.size() < 2 ? std::string(text::kNoSubcommand)
                                     : std::string(text::kUnknownCommand) + " „" + first + " " +
                                           std::string(args[1]) + "“");
  }
  throw UsageError(std::string(text::kUnknownCommand) + " „" + std::string(args[0]) + "“");
}

// Gives code outside this file access to all_options(), which is local to it.
std::vector<OptionRule> options_of(const Command& command) { return all_options(command); }

// Takes the options from the same list as help_of(), so a rule added to a command shows up in both
// without further work.
CommandRules rules_of(const Command& command) {
  return {all_options(command), command.positionals};
}

// Built with append throughout: GCC 12 warns falsely (-Wrestrict) on short literal + string.
std::string usage_of(const Command& command) {
  // For reveal the result is "Aufruf: tindlebox reveal DATEI ID [--word N] [Optionen]" and a line
  // feed.
  std::string out("Aufruf: tindlebox ");
  out.append(command.name);
  for (const std::string_view positional : command.positionals) out.append(" ").append(positional);
  // completion has no usage options; without the test its line would end in a stray space.
  if (!command.usage_options.empty()) out.append(" ").append(command.usage_options);
  out.push_back('\n');
  return out;
}

// Goes over the options twice: first to build the left-hand texts and find the longest, then to
// print them padded to that length, so that all help texts start in the same column.
std::string help_of(const Command& command, std::size_t width) {
  std::string out = usage_of(command);
  out.append("\n").append(reflowed(command.description, width)).append("\n");
  const std::vector<OptionRule> options = all_options(command);
  // Reached by completion, which has no options of its own and does not open a vault; the heading
  // would otherwise stand over nothing.
  if (options.empty()) return out;
  std::vector<std::string> lefts;
  std::size_t left_width = 0;
  for (const OptionRule& option : options) {
    std::string left("--");
    left.append(option.name);
    if (option.takes_value) left.append(" ").append(option.value_name);
    // size() counts bytes, which equal terminal cells only because the option and value names in
    // the table are ASCII. An umlaut in a value name would shift its help text by one cell.
    left_width = std::max(left_width, left.size());
    lefts.push_back(std::move(left));
  }
  out.append("\nOptionen:\n");
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Two spaces before the left text and at least two after it make the help start at left_width
    // + 4, the indent passed to wrap_text(). For add the longest is "--recovery-key-file PFAD"
    // with 24 characters: "--name NAME" has 11 and gets 15 spaces, and both help texts begin after
    // 28 cells.
    out.append("  ").append(lefts[i]).append(left_width + 2 - lefts[i].size(), ' ');
    out.append(wrap_text(options[i].help, left_width + 4, width)).append("\n");
  }
  return out;
}

std::string overview(std::size_t width) {
  std::string out(text::kToolUsage);
  out.append("\n").append(text::kToolSummary).append("\n\nBefehle:\n");
  // The longest left text, "device-key export DATEI SCHLÜSSELDATEI", takes 38 cells, so two spaces
  // remain before the summary. A longer entry may need a larger value here.
  constexpr std::size_t kColumn = 40;
  for (const Command& command : table()) {
    std::string left(command.name);
    for (const std::string_view positional : command.positionals)
      left.append(" ").append(positional);
    // Cells, not bytes: only "Ü" in the names takes two bytes for one cell.
    const std::size_t cells = left.size() - (left.find("\xc3\x9c") != std::string::npos ? 1 : 0);
    // From 40 cells on the difference would be zero or wrap around as an unsigned number, so a
    // single space is used instead and the summary starts further right than its continuation
    // lines.
    out.append("  ").append(left).append(cells < kColumn ? kColumn - cells : 1, ' ');
    out.append(wrap_text(command.summary, 2 + kColumn, width)).append("\n");
  }
  out.append("\n").append(text::kOverviewOptions).append("\n");
  // Joined before wrapping, so that the two texts flow as one paragraph.
  const std::string about =
      std::string(text::kAboutSecrets) + " " + std::string(text::kAboutReference);
  out.append(wrap_text(about, 0, width)).append("\n\n");
  std::string statuses("Exit-Status:");
  for (const text::ExitStatusText& exit : text::kExitStatusTable) {
    // Status 0 follows the colon with a space only and every other status gets a comma, which
    // reads correctly as long as 0 is the first entry.
    statuses.append(exit.status == 0 ? " " : ", ").append(std::to_string(exit.status));
    statuses.append(" ").append(exit.meaning);
  }
  // The full stop is added before wrapping so that it counts towards the line width.
  out.append(wrap_text(statuses + ".", 0, width)).append("\n");
  return out;
}

}  // namespace tindlebox::cli
