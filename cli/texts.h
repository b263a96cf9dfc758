// Every text the command line shows that is not the library's own: messages, prompts, usage
// lines and help, all German. Subcommand and option names stay English.
#pragma once

#include <string>
#include <string_view>

namespace tindlebox::cli::text {

// Prompts.
inline constexpr std::string_view kPasswordPrompt = "Masterpasswort: ";
inline constexpr std::string_view kNewPasswordPrompt = "Neues Masterpasswort: ";
inline constexpr std::string_view kRepeatPasswordPrompt = "Masterpasswort wiederholen: ";
inline constexpr std::string_view kRecoveryKeyPrompt = "Recovery-Key: ";
inline constexpr std::string_view kPhrasePrompt = "Recovery-Phrase (wird nicht angezeigt): ";

// Progress while Argon2id runs.
inline constexpr std::string_view kDerivingKey = "Schlüssel wird abgeleitet (Argon2id)";

// Failures of the command line itself.
inline constexpr std::string_view kStdoutFailed = "Standardausgabe konnte nicht geschrieben werden";
inline constexpr std::string_view kTerminalFailed = "Terminal konnte nicht verwendet werden";
inline constexpr std::string_view kInputEnded = "Eingabe abgebrochen";
inline constexpr std::string_view kLateInputDiscarded =
    "Nach der Eingabe kam noch weiterer Text; er wurde verworfen.\n";
inline constexpr std::string_view kInputTooLong = "Eingabe ist zu lang";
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
    "Recovery-Key aufgeschrieben? Ohne ihn lässt sich der Vault nie mehr öffnen. [j/N] ";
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
// The overview's end, after the list of commands.
inline constexpr std::string_view kOverviewTail =
    "\n"
    "Geheimnisse werden am Terminal ohne Echo abgefragt oder aus Dateien gelesen, nie von\n"
    "der Befehlszeile oder aus Umgebungsvariablen. „tindlebox BEFEHL --help“ zeigt die\n"
    "Hilfe zu einem Befehl.\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 anderer Fehler, 2 falscher Aufruf, 3 falsches Masterpasswort,\n"
    "falscher Recovery-Key oder Geräteschlüssel, 4 Datei fehlt, ist unlesbar oder kein\n"
    "gültiger Vault, 5 Vault gerade von einem anderen Vorgang gesperrt oder inzwischen\n"
    "geändert (nichts geschrieben).\n";
inline constexpr std::string_view kNoChangeOnStdin =
    "Ein Vault von der Standardeingabe kann nur gelesen, nicht geändert werden";
inline constexpr std::string_view kWrongDeviceKeyHint =
    "Mit einem Geräteschlüssel heisst das meist, dass der Schlüssel zu einem anderen "
    "Vault gehört; sonst ist die Datei beschädigt.";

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
std::string changed_meanwhile(std::string_view path);
std::string secret_too_long(std::string_view source);
std::string file_exists(std::string_view path);
std::string ambiguous_id(std::string_view prefix, std::string_view candidates);
std::string delete_question(std::string_view name, std::string_view id);

// "„tindlebox BEFEHL --help“ zeigt die Hilfe." for `command`, or for the whole tool.
std::string see_help(std::string_view command);

}  // namespace tindlebox::cli::text
