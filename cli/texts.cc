#include "cli/texts.h"

#include <array>

namespace tindlebox::cli::text {
namespace {

std::string quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

struct CommandText {
  std::string_view command;
  std::string_view usage;
  std::string_view help;
};

constexpr std::string_view kUnlockOptions =
    "  --password-file PFAD      Masterpasswort aus der ersten Zeile von PFAD (- = "
    "Standardeingabe)\n"
    "  --recovery-key-file PFAD  Recovery-Key aus der ersten Zeile von PFAD (- = "
    "Standardeingabe)\n"
    "  --device-key-file PFAD    statt beider: der Geräteschlüssel (32 Bytes) aus PFAD\n";

constexpr std::array<CommandText, 8> kCommands{{
    {"key new", "Aufruf: tindlebox key new [--no-qr]\n",
     "Erzeugt einen neuen Recovery-Key und zeigt ihn als Text und als QR-Code.\n"
     "Die erste Zeile der Ausgabe ist der Key selbst.\n"
     "\n"
     "Optionen:\n"
     "  --no-qr   keinen QR-Code zeichnen\n"},
    {"create", "Aufruf: tindlebox create DATEI [--new-key] [--no-qr] [Optionen]\n",
     "Erstellt einen neuen, leeren Vault in DATEI. Fragt zweimal nach dem Masterpasswort\n"
     "(12 bis 1024 Bytes) und nach dem Recovery-Key, oder erzeugt mit --new-key einen neuen\n"
     "und zeigt ihn an. Eine bestehende DATEI wird nie überschrieben.\n"
     "\n"
     "Optionen:\n"
     "  --new-key                 einen neuen Recovery-Key erzeugen und anzeigen\n"
     "  --no-qr                   den neuen Key nicht als QR-Code zeichnen\n"
     "  --password-file PFAD      Masterpasswort aus der ersten Zeile von PFAD (- = "
     "Standardeingabe)\n"
     "  --recovery-key-file PFAD  Recovery-Key aus der ersten Zeile von PFAD (- = "
     "Standardeingabe)\n"},
    {"info", "Aufruf: tindlebox info DATEI\n",
     "Zeigt Vault-ID, Dateigrösse, Padding-Stufe und die Schutzparameter von DATEI.\n"
     "Fragt nach nichts und entschlüsselt nichts.\n"},
    {"list", "Aufruf: tindlebox list DATEI [Optionen]\n",
     "Öffnet den Vault und listet seine Einträge: Name, Chain-Profil, Wortzahl, Sprache,\n"
     "Erstellungs- und Prüfdatum (Ortszeit) und ID.\n"
     "\n"
     "Optionen:\n"},
    {"add", "Aufruf: tindlebox add DATEI --name NAME --chain PROFIL [Optionen]\n",
     "Fügt dem Vault eine Recovery-Phrase hinzu. Die Phrase wird ohne Echo am Terminal\n"
     "abgefragt, oder von der Standardeingabe gelesen, wenn diese kein Terminal ist; sie wird\n"
     "geprüft, bevor der Vault geöffnet wird.\n"
     "\n"
     "Optionen:\n"
     "  --name NAME               Anzeigename des Eintrags (1 bis 80 Zeichen)\n"
     "  --chain PROFIL            Chain-Profil, z. B. bitcoin (1 bis 80 Bytes)\n"},
    {"reveal", "Aufruf: tindlebox reveal DATEI ID [--word N] [Optionen]\n",
     "Zeigt die Wörter eines Eintrags einzeln am Terminal: Enter zeigt das nächste, die Zeile\n"
     "wird danach gelöscht. Mit --word N nur das N-te Wort (ab 1), auf der Standardausgabe.\n"
     "ID darf jeder eindeutige Anfang der Eintrags-ID sein.\n"
     "\n"
     "Optionen:\n"
     "  --word N                  nur das Wort Nummer N zeigen\n"},
    {"delete", "Aufruf: tindlebox delete DATEI ID [--yes] [Optionen]\n",
     "Löscht einen Eintrag nach Rückfrage und schreibt den Vault neu.\n"
     "ID darf jeder eindeutige Anfang der Eintrags-ID sein.\n"
     "\n"
     "Optionen:\n"
     "  --yes                     ohne Rückfrage löschen\n"},
    {"validate", "Aufruf: tindlebox validate\n",
     "Prüft eine Recovery-Phrase gegen die zehn BIP39-Wortlisten und ihre Prüfsumme. Die\n"
     "Phrase wird ohne Echo am Terminal abgefragt, oder von der Standardeingabe gelesen, wenn\n"
     "diese kein Terminal ist. Exit-Status 0: gültig, 1: ungültig.\n"},
}};

const CommandText* find(std::string_view command) {
  for (const CommandText& entry : kCommands) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string unknown_option(std::string_view option) {
  return "Unbekannte Option " + quoted(option);
}

bool is_secret_option(std::string_view name) {
  return name == "password" || name == "recovery-key" || name == "phrase" || name == "device-key" ||
         name == "passphrase";
}

std::string secret_option(std::string_view name) {
  return "Geheimnisse werden nie auf der Befehlszeile übergeben (--" + std::string(name) +
         "); am Terminal eingeben oder mit --password-file, --recovery-key-file oder "
         "--device-key-file aus einer Datei lesen";
}

std::string repeated_option(std::string_view name) {
  return "Option --" + std::string(name) + " ist mehrfach angegeben";
}

std::string flag_with_value(std::string_view name) {
  return "Option --" + std::string(name) + " nimmt keinen Wert";
}

std::string missing_value(std::string_view name) {
  return "Option --" + std::string(name) + " erwartet einen Wert";
}

std::string missing_positional(std::string_view name) { return std::string(name) + " fehlt"; }

std::string extra_positional(std::string_view argument) {
  return "Überzähliges Argument " + quoted(argument);
}

std::string cannot_read(std::string_view reason) {
  return "Lesen fehlgeschlagen: " + std::string(reason);
}

std::string cannot_write(std::string_view reason) {
  return "Schreiben fehlgeschlagen, die bisherige Datei ist unverändert: " + std::string(reason);
}

std::string cannot_create(std::string_view reason) {
  return "Schreiben fehlgeschlagen, es wurde keine Datei angelegt: " + std::string(reason);
}

std::string dangling_link(std::string_view path) {
  return std::string(path) + ": symbolische Verknüpfung zeigt auf keine vorhandene Datei";
}

std::string looping_link(std::string_view path) {
  return std::string(path) + ": symbolische Verknüpfungen bilden eine Schleife";
}

std::string hard_linked(std::string_view path) {
  return std::string(path) +
         ": Datei hat mehrere harte Verknüpfungen und wird nicht geändert (die anderen Namen "
         "zeigten sonst weiter auf den alten Stand); eine Kopie mit nur einem Namen verwenden";
}

std::string waiting_for_lock(std::string_view path, long long seconds) {
  return "tindlebox: " + std::string(path) +
         " wird gerade von einem anderen Vorgang geändert; warte bis zu " +
         std::to_string(seconds) + " Sekunden …\n";
}

std::string locked_by_other(std::string_view path) {
  return std::string(path) +
         ": wird von einem anderen Vorgang geändert; nichts geschrieben, später erneut versuchen";
}

std::string changed_meanwhile(std::string_view path) {
  return std::string(path) +
         ": Datei wurde inzwischen von einem anderen Programm geändert; nichts geschrieben, die "
         "Änderung auf dem neuen Stand wiederholen";
}

std::string directory_not_synced(std::string_view reason) {
  return "Datei geschrieben, aber das Verzeichnis konnte nicht auf den Datenträger gebracht "
         "werden: " +
         std::string(reason);
}

std::string secret_too_long(std::string_view source) {
  return std::string(source) + ": " + std::string(kInputTooLong);
}

std::string file_exists(std::string_view path) {
  return std::string(path) + ": Datei existiert bereits und wird nicht überschrieben";
}

std::string ambiguous_id(std::string_view prefix, std::string_view candidates) {
  return "ID " + quoted(prefix) + " ist nicht eindeutig; sie passt zu:\n" + std::string(candidates);
}

std::string delete_question(std::string_view name, std::string_view id) {
  return "Eintrag " + quoted(name) + " (" + std::string(id) + ") löschen? [j/N] ";
}

std::string_view usage(std::string_view command) {
  const CommandText* entry = find(command);
  return entry == nullptr ? overview() : entry->usage;
}

std::string_view help(std::string_view command) {
  static const std::string kListHelp =
      std::string(find("list")->help) + std::string(kUnlockOptions);
  static const std::string kAddHelp = std::string(find("add")->help) + std::string(kUnlockOptions);
  static const std::string kRevealHelp =
      std::string(find("reveal")->help) + std::string(kUnlockOptions);
  static const std::string kDeleteHelp =
      std::string(find("delete")->help) + std::string(kUnlockOptions);
  if (command == "list") return kListHelp;
  if (command == "add") return kAddHelp;
  if (command == "reveal") return kRevealHelp;
  if (command == "delete") return kDeleteHelp;
  const CommandText* entry = find(command);
  return entry == nullptr ? overview() : entry->help;
}

std::string_view overview() {
  return "Aufruf: tindlebox BEFEHL [ARGUMENTE]\n"
         "\n"
         "Öffnet, prüft und erstellt Tindlebox-Vaults am Rechner.\n"
         "\n"
         "Befehle:\n"
         "  key new               neuen Recovery-Key erzeugen und anzeigen\n"
         "  create DATEI          neuen Vault erstellen\n"
         "  info DATEI            Vault-ID und Schutzparameter zeigen (ohne Passwort)\n"
         "  list DATEI            Einträge auflisten\n"
         "  add DATEI             Recovery-Phrase hinzufügen\n"
         "  reveal DATEI ID       Wörter eines Eintrags einzeln zeigen\n"
         "  delete DATEI ID       Eintrag löschen\n"
         "  validate              Recovery-Phrase prüfen\n"
         "\n"
         "Geheimnisse werden am Terminal ohne Echo abgefragt oder aus Dateien gelesen, nie von\n"
         "der Befehlszeile oder aus Umgebungsvariablen. „tindlebox BEFEHL --help“ zeigt die\n"
         "Hilfe zu einem Befehl.\n"
         "\n"
         "Exit-Status: 0 Erfolg, 1 Fehler (Vault, Datei, ungültige Phrase), 2 falscher Aufruf.\n";
}

std::string see_help(std::string_view command) {
  if (command.empty()) return "„tindlebox --help“ zeigt die Hilfe.\n";
  return "„tindlebox " + std::string(command) + " --help“ zeigt die Hilfe.\n";
}

}  // namespace tindlebox::cli::text
