/*
 * Builds the German messages that need a value filled in, and turns error numbers and the
 * library's English wording into German. The message builders hold no state and print nothing:
 * they return a new string that the caller shows, throws or joins to other text. A text that ends
 * in a line feed is a finished line or block, while one without is a failure reason, a fragment or
 * a prompt that the caller completes. Passed-in names and paths are inserted unescaped, so they
 * must be printable beforehand. The lookups return views instead, into literals or back to their
 * own argument.
 */
#include "cli/texts.h"

#include <cerrno>

#include "bytes/hex.h"

namespace tindlebox::cli::text {
namespace {

// Copies `s` between German quotation marks without escaping it, so a quotation mark or control
// character inside `s` would appear as it is.
std::string quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

}  // namespace

std::string unknown_option(std::string_view option) {
  return "Unbekannte Option " + quoted(option);
}

// Expects the name without its leading dashes and compares it whole and case-sensitively:
// "password" matches, while "password-file" does not, so the options that read a secret from a
// file stay usable.
bool is_secret_option(std::string_view name) {
  return name == "password" || name == "recovery-key" || name == "phrase" || name == "device-key" ||
         name == "passphrase";
}

// Takes only the option's name, never its value, so a secret typed on the command line is not
// repeated in the error text. The dashes are added here, so `name` comes without them.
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

std::string missing_option(std::string_view name) {
  return "Option --" + std::string(name) + " fehlt";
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

// Promises that the old file is intact, so it fits only a failure before the existing file is
// replaced. Where there was no file before, cannot_create makes the matching promise that none was
// left behind.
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

// A progress notice rather than a failure: it carries the tool's name and its own line feed
// because it is a whole line by itself. `seconds` is the upper limit of the wait, not the time
// already spent.
std::string waiting_for_lock(std::string_view path, long long seconds) {
  return "tindlebox: " + std::string(path) +
         " wird gerade von einem anderen Vorgang geändert; warte bis zu " +
         std::to_string(seconds) + " Sekunden …\n";
}

// Worded as done, so it belongs after the removal has succeeded.
std::string stale_temporary_removed(std::string_view name) {
  return "tindlebox: " + std::string(name) +
         " entfernt: eine temporäre Datei, die ein abgebrochener Lauf hinterlassen hatte\n";
}

std::string locked_by_other(std::string_view path) {
  return std::string(path) +
         ": wird von einem anderen Vorgang geändert; nichts geschrieben, später erneut versuchen";
}

// Like locked_by_other, this states that nothing was written, which holds only if the check that
// leads here comes before the write.
std::string changed_meanwhile(std::string_view path) {
  return std::string(path) +
         ": Datei wurde inzwischen von einem anderen Programm geändert; nichts geschrieben, die "
         "Änderung auf dem neuen Stand wiederholen";
}

// The opposite case to cannot_write: the file's new content is in place and only syncing the
// directory failed, so the text must not suggest that the change was lost.
std::string directory_not_synced(std::string_view reason) {
  return "Datei geschrieben, aber das Verzeichnis konnte nicht auf den Datenträger gebracht "
         "werden: " +
         std::string(reason);
}

std::string input_too_long(std::size_t max_bytes) {
  return "Eingabe ist zu lang (höchstens " + std::to_string(max_bytes) + " Bytes)";
}

// Puts the origin before the shared wording: "Standardeingabe" with 1024 gives "Standardeingabe:
// Eingabe ist zu lang (höchstens 1024 Bytes)".
std::string secret_too_long(std::string_view source, std::size_t max_bytes) {
  return std::string(source) + ": " + input_too_long(max_bytes);
}

std::string file_exists(std::string_view path) {
  return std::string(path) + ": Datei existiert bereits und wird nicht überschrieben";
}

// `candidates` starts on a line of its own and nothing is added after it, so it must bring its own
// line breaks between entries.
std::string ambiguous_id(std::string_view prefix, std::string_view candidates) {
  return "ID " + quoted(prefix) + " ist nicht eindeutig; sie passt zu:\n" + std::string(candidates);
}

// Ends in "[j/N] " with no line feed so that the answer is typed on the same line. The capital N
// agrees with Terminal::ask_yes_no, where Enter alone means no.
std::string delete_question(std::string_view name, std::string_view id) {
  return "Eintrag " + quoted(name) + " (" + std::string(id) + ") löschen? [j/N] ";
}

// `tries_left` counts the attempts still to come, not those used: 1 gives "Noch ein Versuch", 2
// gives "Noch 2 Versuche". The hint about pressing Enter is added only with `key_prompted`, since
// it makes sense only if a key was typed before that can be kept.
std::string credentials_again(int tries_left, bool key_prompted) {
  std::string out = "Masterpasswort oder Recovery-Key ist falsch. Noch ";
  out += tries_left == 1 ? "ein Versuch" : std::to_string(tries_left) + " Versuche";
  out += "; jeder leitet den Schlüssel neu ab (Argon2id, einige Sekunden).";
  if (key_prompted) out += " Beim Recovery-Key behält Enter allein den eben eingegebenen.";
  return out + "\n";
}

std::string qr_left_out(std::size_t columns, std::size_t rows) {
  return "(QR-Code weggelassen: er braucht " + std::to_string(columns) +
         " Spalten und mit dem Key " + std::to_string(rows) +
         " Zeilen; ein grösseres Terminal zeigt ihn.)\n";
}

std::string key_group_prompt(std::size_t group) { return "Gruppe " + std::to_string(group) + ": "; }

std::string key_group_wrong(std::size_t group) {
  return "Gruppe " + std::to_string(group) + " stimmt nicht; bitte noch einmal.\n";
}

// The full stop after `entries` is supplied here, so the list should end without punctuation or a
// line feed.
std::string duplicate_question(std::string_view entries) {
  return "Diese Recovery-Phrase steht schon im Vault: " + std::string(entries) +
         ".\nTrotzdem noch einmal hinzufügen? [j/N] ";
}

std::string word_beyond_any(std::size_t position, std::size_t max_words) {
  return "Wortposition " + std::to_string(position) + ": ein Eintrag hat höchstens " +
         std::to_string(max_words) + " Wörter";
}

// Needs the word count of the entry itself, whereas word_beyond_any needs only the general maximum
// and so can reject a position before an entry is known.
std::string word_beyond_entry(std::size_t position, std::size_t words) {
  return "Wortposition " + std::to_string(position) + ": der Eintrag hat " + std::to_string(words) +
         " Wörter";
}

// `length` is the actual length and `max` the limit, though the sentence prints the limit first.
// Both have the same type, so swapped arguments would compile and give a wrong message. The unit
// here is characters, but bytes in chain_length, and the caller must count accordingly.
std::string name_length(std::size_t length, std::size_t max) {
  return "Der Name muss 1 bis " + std::to_string(max) + " Zeichen lang sein; dieser hat " +
         std::to_string(length);
}

std::string chain_length(std::size_t length, std::size_t max) {
  return "Das Chain-Profil muss 1 bis " + std::to_string(max) + " Bytes lang sein; dieses hat " +
         std::to_string(length);
}

std::string field_not_utf8(std::string_view field, std::size_t offset, unsigned char byte) {
  // hex_lower works on a sequence of bytes, so the single byte is wrapped in an array of one.
  const std::uint8_t bytes[] = {byte};
  return std::string(field) + " ist kein gültiges UTF-8 (Byte " + std::to_string(offset) + ": 0x" +
         hex_lower(bytes) + "); ist das Terminal auf UTF-8 eingestellt?";
}

std::string entry_invalid_phrase(std::string_view message) {
  return "keine gültige Recovery-Phrase: " + std::string(message);
}

// The stored count is the first argument but comes last in the sentence: stored 12 and actual 24
// give "die Phrase hat 24 Wörter, gespeichert sind 12". entry_language uses the same order.
std::string entry_word_count(std::size_t stored, std::size_t actual) {
  return "die Phrase hat " + std::to_string(actual) + " Wörter, gespeichert sind " +
         std::to_string(stored);
}

std::string entry_language(std::string_view stored, std::string_view actual) {
  return "die Phrase ist " + std::string(language_name(actual)) + ", gespeichert ist " +
         std::string(language_name(stored));
}

std::string check_summary(std::size_t checked, std::size_t damaged) {
  // Singular and plural depend on `checked` alone: 1 and 0 give "1 Eintrag geprüft: in Ordnung.",
  // 5 and 0 give "5 Einträge geprüft: alle in Ordnung.", and 5 and 2 give "5 Einträge geprüft: 2
  // nicht in Ordnung."
  std::string out =
      std::to_string(checked) + (checked == 1 ? " Eintrag" : " Einträge") + " geprüft: ";
  if (damaged == 0) return out + (checked == 1 ? "in Ordnung.\n" : "alle in Ordnung.\n");
  return out + std::to_string(damaged) + " nicht in Ordnung.\n";
}

std::string entry_added(std::string_view name, std::size_t words, std::string_view language,
                        std::string_view id) {
  return "Eintrag hinzugefügt: " + std::string(name) + " (" + std::to_string(words) + " Wörter, " +
         std::string(language_name(language)) + "), ID " + std::string(id) + "\n";
}

std::string entry_deleted(std::string_view name, std::string_view id) {
  return "Eintrag gelöscht: " + std::string(name) + ", ID " + std::string(id) + "\n";
}

std::string vault_created(std::string_view path, std::string_view id) {
  return "Vault erstellt: " + std::string(path) + " (ID " + std::string(id) + ")\n";
}

std::string device_key_written(std::string_view path) {
  return "Geräteschlüssel geschrieben: " + std::string(path) + "\n";
}

// The second line feed leaves an empty line between this header and what is printed next.
std::string list_header(std::string_view created, std::string_view updated, std::size_t entries) {
  return "Vault erstellt " + std::string(created) + ", geändert " + std::string(updated) + ", " +
         std::to_string(entries) + (entries == 1 ? " Eintrag\n\n" : " Einträge\n\n");
}

std::string word_label(std::size_t position, std::size_t words) {
  return "Wort " + std::to_string(position) + " von " + std::to_string(words) + ": ";
}

std::string reveal_intro(std::string_view name, std::size_t words) {
  return "Eintrag " + quoted(name) + ", " + std::to_string(words) +
         " Wörter. Jedes Wort bleibt bis Enter sichtbar.\n";
}

std::string reveal_done(std::size_t words) {
  return "Alle " + std::to_string(words) + " Wörter wurden gezeigt.\n";
}

std::string phrase_valid(std::size_t words, std::string_view language, std::string_view message) {
  return "Gültig: " + std::to_string(words) + " Wörter, " + std::string(language_name(language)) +
         ". " + std::string(message) + "\n";
}

// The labels are padded to 21 characters so that the values line up; a new label needs the same
// width, counted in characters, because an umlaut takes two bytes in UTF-8 but one column.
std::string info(const InfoFields& f) {
  std::string out;
  out += "Vault-ID:            " + std::string(f.vault_id) + "\n";
  out += "Dateigrösse:         " + std::to_string(f.file_size) + " Bytes\n";
  out += "Padding-Stufe:       " + std::string(f.bucket) + "\n";
  out += "Formatversion:       " + std::to_string(f.format_version) + "\n";
  out += "Verschlüsselung:     " + std::string(f.cipher) + "\n";
  out += "Schlüsselableitung:  " + std::string(f.kdf) + ", " + std::to_string(f.memory_kib) +
         " KiB, " + std::to_string(f.iterations) + " Durchläufe, Parallelität " +
         std::to_string(f.parallelism) + "\n";
  // The factor and padding descriptions arrive in the library's English and are translated here,
  // while cipher and key derivation names are printed unchanged.
  out += "Faktoren:            " + std::string(security_description(f.factor_model)) + "\n";
  out += "Padding:             " + std::string(security_description(f.padding)) + "\n";
  return out;
}

// Returns an owning string, whereas InfoFields::bucket is only a view: a result used there must be
// kept in a variable until info() has returned.
std::string no_bucket(std::size_t payload_bytes) {
  return "keine feste Stufe (" + std::to_string(payload_bytes) + " Bytes Nutzlast)";
}

std::string_view security_description(std::string_view library_text) {
  // The whole text must match exactly. If the library's wording changes by one character, the
  // comparison fails quietly and the English text is shown, so both places have to change
  // together.
  if (library_text == "Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256") {
    return "Masterpasswort und 256-Bit-Recovery-Key, verbunden mit HKDF-SHA-256 (mit "
           "Längenangaben)";
  }
  if (library_text == "Authenticated fixed-size buckets") {
    return "authentifizierte Stufen fester Grösse";
  }
  return library_text;
}

std::string_view language_name(std::string_view language) {
  struct Name {
    std::string_view library;
    std::string_view german;
  };
  // Static storage is not what keeps the result valid, as the views point at string literals; it
  // only avoids building the table on each call.
  static constexpr Name kNames[] = {
      {"English", "Englisch"},
      {"SimplifiedChinese", "Chinesisch (vereinfacht)"},
      {"TraditionalChinese", "Chinesisch (traditionell)"},
      {"Czech", "Tschechisch"},
      {"French", "Französisch"},
      {"Italian", "Italienisch"},
      {"Japanese", "Japanisch"},
      {"Korean", "Koreanisch"},
      {"Portuguese", "Portugiesisch"},
      {"Spanish", "Spanisch"},
  };
  for (const Name& name : kNames) {
    if (name.library == language) return name.german;
  }
  // An unlisted language comes back as the caller's own view, so the result lives only as long as
  // the argument's text.
  return language;
}

// Takes the error number as an argument instead of reading errno, so the caller should save errno
// before other calls can overwrite it. The results are literals and stay valid for the whole run.
std::string_view system_reason(int error_number) {
  // clang-format off
  switch (error_number) {
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case EEXIST: return "Datei existiert bereits";
    case EISDIR: return "ist ein Verzeichnis";
    case ENOTDIR: return "ein Teil des Pfades ist kein Verzeichnis";
    case ENOSPC: return "kein Platz mehr auf dem Gerät";
    case EDQUOT: return "Speicherkontingent überschritten";
    case EFBIG:
    case EOVERFLOW: return "Datei zu gross";
    case EROFS: return "Dateisystem ist schreibgeschützt";
    case EIO: return "Ein-/Ausgabefehler";
    case ENAMETOOLONG: return "Dateiname zu lang";
    case ELOOP: return "zu viele symbolische Verknüpfungen";
    case EXDEV: return "nicht auf demselben Dateisystem";
    case EBADF: return "Datei ist nicht geöffnet (geschlossene Eingabe?)";
    case EINVAL: return "Vorgang wird für diese Datei nicht unterstützt";
    case EMFILE:
    case ENFILE: return "zu viele offene Dateien";
    case ENOMEM: return "nicht genug Arbeitsspeicher";
    case EBUSY:
    case ETXTBSY: return "Datei wird gerade verwendet";
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so a separate case for it would be a
    // duplicate label there.
    case EAGAIN: return "vorübergehend nicht verfügbar";
    case ENXIO:
    case ENODEV: return "Gerät nicht vorhanden";
    case EPIPE: return "Gegenstelle geschlossen";
    case ESTALE: return "Datei auf dem Netzlaufwerk nicht mehr vorhanden";
    // Also reached by 0 and by numbers not listed above. The number is not shown, so different
    // unlisted errors read the same.
    default: return "unerwarteter Fehler des Betriebssystems";
  }
  // clang-format on
}

std::string unknown_shell(std::string_view shell) {
  return "Unbekannte Shell " + quoted(shell) + "; bash, zsh oder fish";
}

// An empty `command` stands for the tool as a whole; without this branch the text would have two
// spaces before "--help".
std::string see_help(std::string_view command) {
  if (command.empty()) return "„tindlebox --help“ zeigt die Hilfe.\n";
  return "„tindlebox " + std::string(command) + " --help“ zeigt die Hilfe.\n";
}

}  // namespace tindlebox::cli::text
