#include "cli/texts.h"

namespace tindlebox::cli::text {
namespace {

std::string quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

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

std::string see_help(std::string_view command) {
  if (command.empty()) return "„tindlebox --help“ zeigt die Hilfe.\n";
  return "„tindlebox " + std::string(command) + " --help“ zeigt die Hilfe.\n";
}

}  // namespace tindlebox::cli::text
