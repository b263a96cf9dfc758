// Every text the command line shows that is not the library's own: messages, prompts, usage
// lines and help, all German. Subcommand and option names stay English.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tindlebox::cli::text {

// Prompts.
inline constexpr std::string_view kPasswordPrompt = "Masterpasswort: ";
inline constexpr std::string_view kNewPasswordPrompt = "Neues Masterpasswort: ";
inline constexpr std::string_view kRepeatPasswordPrompt = "Masterpasswort wiederholen: ";
inline constexpr std::string_view kRecoveryKeyPrompt = "Recovery-Key: ";
inline constexpr std::string_view kKeepKeyPrompt =
    "Recovery-Key (nur Enter: der eben eingegebene): ";
inline constexpr std::string_view kPhrasePrompt = "Recovery-Phrase (wird nicht angezeigt): ";

// Progress while Argon2id runs.
inline constexpr std::string_view kDerivingKey = "Schlüssel wird abgeleitet (Argon2id)";

// Failures of the command line itself.
inline constexpr std::string_view kStdoutFailed = "Standardausgabe konnte nicht geschrieben werden";
inline constexpr std::string_view kTerminalFailed = "Terminal konnte nicht verwendet werden";
inline constexpr std::string_view kInputEnded = "Eingabe abgebrochen";
inline constexpr std::string_view kLateInputDiscarded =
    "Nach der Eingabe kam noch weiterer Text; er wurde verworfen.\n";
inline constexpr std::string_view kPasswordsDiffer = "Die Passwörter stimmen nicht überein";
inline constexpr std::string_view kNoTerminal =
    "Kein Terminal für die Eingabe vorhanden; Geheimnisse mit --password-file und "
    "--recovery-key-file aus Dateien lesen";
inline constexpr std::string_view kNoTerminalForReveal =
    "Kein Terminal vorhanden; ohne Terminal wird nur ein Wort mit --word N gezeigt";
inline constexpr std::string_view kNoTerminalForDelete =
    "Kein Terminal für die Rückfrage vorhanden; mit --yes ohne Rückfrage löschen";
inline constexpr std::string_view kStdinTwice =
    "Die Standardeingabe kann nur für eine Eingabe verwendet werden";
inline constexpr std::string_view kDeviceKeyExclusive =
    "--device-key-file ersetzt Masterpasswort und Recovery-Key und steht allein";
inline constexpr std::string_view kNewKeyExclusive =
    "--new-key und --recovery-key-file schliessen einander aus";
inline constexpr std::string_view kEmptyId = "Die Eintrags-ID darf nicht leer sein";
inline constexpr std::string_view kPasswordLengthHint =
    "Das Masterpasswort muss 12 bis 1024 Bytes lang sein";
inline constexpr std::string_view kTryAgain = "; bitte noch einmal.\n";
inline constexpr std::string_view kAskAgain = " Bitte noch einmal.\n";
inline constexpr std::string_view kNoTerminalForKey =
    "Kein Terminal für die Rückfrage vorhanden; mit --yes ohne Rückfrage erstellen";
inline constexpr std::string_view kKeyWrittenDown =
    "Recovery-Key aufgeschrieben? Ohne ihn lässt sich der Vault nie mehr öffnen.\n"
    "Zur Kontrolle zwei seiner Gruppen, gezählt nach „TBRK-“ (nicht angezeigt):\n";
inline constexpr std::string_view kKeyNotConfirmed =
    "Kein Vault erstellt: der Recovery-Key wurde nicht richtig wiedergegeben; der gezeigte Key "
    "gehört zu keinem Vault";
inline constexpr std::string_view kNotCreated =
    "Kein Vault erstellt; der gezeigte Recovery-Key gehört zu keinem Vault";
inline constexpr std::string_view kKeyFileNotStdout =
    "Der Geräteschlüssel wird nur in eine Datei geschrieben, nie auf die Standardausgabe";
inline constexpr std::string_view kDeviceKeyAdvice =
    "Die Schlüsseldatei öffnet den Vault ohne Masterpasswort und Recovery-Key: so sicher "
    "aufbewahren wie beide zusammen.\n";
inline constexpr std::string_view kWaitSeconds = "--wait erwartet Sekunden von 0 bis 3600";
inline constexpr std::string_view kWordNumber = "--word erwartet eine Wortnummer ab 1";
inline constexpr std::string_view kNotDeleted = "Nicht gelöscht";
inline constexpr std::string_view kUnknownCommand = "Unbekannter Befehl";
inline constexpr std::string_view kNoCommand = "Kein Befehl angegeben";
inline constexpr std::string_view kNoSubcommand = "Unterbefehl fehlt";
inline constexpr std::string_view kToolUsage = "Aufruf: tindlebox BEFEHL [ARGUMENTE]\n";
// The overview's end, after the list of commands; the two paragraphs are also the manual page's.
inline constexpr std::string_view kOverviewOptions =
    "Optionen aller Befehle:\n"
    "  --help, -h   die Hilfe (hier oder zu einem Befehl: „tindlebox BEFEHL --help“)\n"
    "  --version    die Version von tindlebox\n";
inline constexpr std::string_view kAboutSecrets =
    "Geheimnisse werden am Terminal ohne Echo abgefragt oder aus Dateien gelesen, nie von der "
    "Befehlszeile oder aus Umgebungsvariablen.";
// After kAboutSecrets in the overview only (the manual page has these in SIEHE AUCH).
inline constexpr std::string_view kAboutReference =
    "„tindlebox completion bash|zsh|fish“ gibt ein Skript zur Vervollständigung in der Shell "
    "aus; die Handbuchseite ist tindlebox(1).";
// The exit statuses with what each means, for the overview and the manual page's table.
struct ExitStatusText {
  int status;
  std::string_view meaning;
};
inline constexpr std::array<ExitStatusText, 6> kExitStatusTable{{
    {0, "Erfolg"},
    {1, "anderer Fehler (check: ein Eintrag nicht in Ordnung; validate: Phrase ungültig)"},
    {2, "falscher Aufruf"},
    {3, "falsches Masterpasswort oder falscher Recovery-Key"},
    {4,
     "Datei fehlt, ist unlesbar, beschädigt oder kein gültiger Vault (so auch mit dem "
     "Geräteschlüssel eines anderen Vaults)"},
    {5,
     "Vault gerade von einem anderen Vorgang gesperrt oder inzwischen geändert (nichts "
     "geschrieben)"},
}};
inline constexpr std::string_view kToolSummary =
    "Öffnet, prüft und erstellt Tindlebox-Vaults am Rechner.";
inline constexpr std::string_view kNoChangeOnStdin =
    "Ein Vault von der Standardeingabe kann nur gelesen, nicht geändert werden";

inline constexpr std::string_view kAnswerYesOrNo = "Bitte mit j (ja) oder n (nein) antworten.\n";
inline constexpr std::string_view kDuplicateInScript =
    "Diese Recovery-Phrase steht schon im Vault; nichts hinzugefügt (mit --allow-duplicate "
    "trotzdem hinzufügen)";
inline constexpr std::string_view kNothingAdded = "Nichts hinzugefügt.\n";
inline constexpr std::string_view kIdCharacters =
    "Die Eintrags-ID besteht aus Hexadezimalziffern (0 bis 9, a bis f)";
inline constexpr std::string_view kIdTooLong = "Eine Eintrags-ID hat 32 Zeichen; diese ist länger";

// Results.
inline constexpr std::string_view kNoEntries = "Der Vault enthält keine Einträge.\n";
inline constexpr std::string_view kRecoveryKeyAdvice =
    "Diesen Recovery-Key aufschreiben und getrennt vom Masterpasswort aufbewahren: ohne beide "
    "lässt sich der Vault nicht öffnen.\n";

std::string unknown_option(std::string_view option);
bool is_secret_option(std::string_view name);
std::string secret_option(std::string_view name);
std::string repeated_option(std::string_view name);
std::string flag_with_value(std::string_view name);
std::string missing_value(std::string_view name);
// A required option not given: "Option --name fehlt".
std::string missing_option(std::string_view name);
std::string missing_positional(std::string_view name);
std::string extra_positional(std::string_view argument);
std::string cannot_read(std::string_view reason);
std::string cannot_write(std::string_view reason);
std::string cannot_create(std::string_view reason);
std::string directory_not_synced(std::string_view reason);
std::string dangling_link(std::string_view path);
std::string looping_link(std::string_view path);
std::string hard_linked(std::string_view path);
std::string waiting_for_lock(std::string_view path, long long seconds);
std::string locked_by_other(std::string_view path);
std::string stale_temporary_removed(std::string_view name);
std::string changed_meanwhile(std::string_view path);
// "Eingabe ist zu lang" with the limit; from `source` when it is a file or standard input.
std::string input_too_long(std::size_t max_bytes);
std::string secret_too_long(std::string_view source, std::size_t max_bytes);
std::string file_exists(std::string_view path);
std::string ambiguous_id(std::string_view prefix, std::string_view candidates);
std::string delete_question(std::string_view name, std::string_view id);
// After a wrong password/key pair on the terminal, with the tries left.
std::string credentials_again(int tries_left, bool key_prompted);
std::string qr_left_out(std::size_t columns, std::size_t rows);
std::string key_group_prompt(std::size_t group);
std::string key_group_wrong(std::size_t group);
std::string duplicate_question(std::string_view entries);
std::string word_beyond_any(std::size_t position, std::size_t max_words);
std::string word_beyond_entry(std::size_t position, std::size_t words);
std::string name_length(std::size_t length, std::size_t max);
std::string chain_length(std::size_t length, std::size_t max);
// `field` is "Der Name" or "Das Chain-Profil"; `offset` counts bytes from 1.
std::string field_not_utf8(std::string_view field, std::size_t offset, unsigned char byte);

// Results of the commands; names and other texts from a vault come in already printable.
inline constexpr std::string_view kStandardInput = "Standardeingabe";
inline constexpr std::string_view kOutOfMemory = "Nicht genug Arbeitsspeicher";
inline constexpr std::string_view kHintPrefix = "Hinweis: ";
inline constexpr std::string_view kEnterToContinue = "   (Enter: weiter)";
inline constexpr std::array<std::string_view, 6> kListColumns{"Name",    "Chain-Profil", "Wörter",
                                                              "Sprache", "Erstellt",     "ID"};
// list --long: when the phrase was last checked as a whole (the library does so when it is
// added, and no operation changes it afterwards), before the ID.
inline constexpr std::string_view kVerifiedColumn = "Als Ganzes geprüft";
std::string entry_added(std::string_view name, std::size_t words, std::string_view language,
                        std::string_view id);
std::string entry_deleted(std::string_view name, std::string_view id);
std::string vault_created(std::string_view path, std::string_view id);
std::string device_key_written(std::string_view path);
std::string list_header(std::string_view created, std::string_view updated, std::size_t entries);
std::string word_label(std::size_t position, std::size_t words);
std::string reveal_intro(std::string_view name, std::size_t words);
std::string reveal_done(std::size_t words);
// check: one line's verdict, and the closing line.
inline constexpr std::string_view kEntryWhole = "in Ordnung";
inline constexpr std::string_view kEntryDoesNotOpen =
    "Phrase lässt sich nicht öffnen (beschädigt oder nicht zu diesem Eintrag versiegelt)";
inline constexpr std::string_view kEntryUnreadable = "Phrase ist nicht lesbar gespeichert";
inline constexpr std::string_view kEntryNotCanonical =
    "Phrase ist gültig, aber nicht in der Form gespeichert, die tindlebox schreibt "
    "(Leerraum oder Unicode-Normalform)";
inline constexpr std::array<std::string_view, 3> kCheckColumns{"Name", "ID", "Befund"};
std::string entry_invalid_phrase(std::string_view message);
std::string entry_word_count(std::size_t stored, std::size_t actual);
std::string entry_language(std::string_view stored, std::string_view actual);
std::string check_summary(std::size_t checked, std::size_t damaged);
std::string phrase_valid(std::size_t words, std::string_view language, std::string_view message);
struct InfoFields {
  std::string_view vault_id;
  std::size_t file_size;
  std::string_view bucket;
  unsigned format_version;
  std::string_view cipher;
  std::string_view kdf;
  std::uint32_t memory_kib;
  std::uint32_t iterations;
  std::uint32_t parallelism;
  std::string_view factor_model;
  std::string_view padding;
};
std::string info(const InfoFields& fields);
std::string no_bucket(std::size_t payload_bytes);
// The German form of the library's English descriptions in the security information; an
// unknown text as it is.
std::string_view security_description(std::string_view library_text);
// The German name of a word-list language the library reports; an unknown name as it is.
std::string_view language_name(std::string_view language);
// The German reason for a system error number, without the number itself.
std::string_view system_reason(int error_number);

// "„tindlebox BEFEHL --help“ zeigt die Hilfe." for `command`, or for the whole tool.
std::string see_help(std::string_view command);
std::string unknown_shell(std::string_view shell);

}  // namespace tindlebox::cli::text
