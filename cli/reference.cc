// Built with append where a short literal comes first: GCC 12 warns falsely (-Wrestrict) on
// literal + string. Each script completes, after `tindlebox`: the commands (and the second word of
// a group), then a command's options, a file for an option whose value is a path and for the
// positionals, and the shells for `completion`. The manual page has one section per command with
// its usage, its description and its options, then the options of all commands, the exit statuses
// as a table, the files, examples and where to look further; it does not hyphenate.
#include "cli/reference.h"

#include <set>
#include <string>
#include <vector>

#include "cli/commands/commands.h"
#include "cli/texts.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

std::string first_word(std::string_view name) {
  return std::string(name.substr(0, name.find(' ')));
}

std::string second_word(std::string_view name) {
  const std::size_t space = name.find(' ');
  return space == std::string_view::npos ? std::string() : std::string(name.substr(space + 1));
}

bool takes_path(const OptionRule& option) { return option.value_name == "PFAD"; }

bool wants_shell(const Command& command) {
  return !command.positionals.empty() && command.positionals.front() == "SHELL";
}

std::string shells() {
  std::string out;
  for (const std::string_view shell : kShells) out.append(out.empty() ? "" : " ").append(shell);
  return out;
}

// The first words in table order, each once.
std::vector<std::string> first_words() {
  std::vector<std::string> words;
  std::set<std::string> seen;
  for (const Command& command : command_table()) {
    if (seen.insert(first_word(command.name)).second) words.push_back(first_word(command.name));
  }
  return words;
}

std::string summary_of_word(const std::string& word) {
  for (const Command& command : command_table()) {
    if (first_word(command.name) == word) return std::string(command.summary);
  }
  return {};
}

// `text` inside single quotes for a shell.
std::string single_quoted(std::string_view text) {
  std::string out("'");
  for (const char c : text) {
    if (c == '\'') {
      out.append("'\\''");
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

std::string bash_script() {
  std::string out =
      "# bash completion for tindlebox (generated from its command table)\n"
      "_tindlebox() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  if (( COMP_CWORD == 1 )); then\n"
      "    COMPREPLY=($(compgen -W '";
  for (const std::string& word : first_words()) out.append(word).append(" ");
  out.append(
      "--help --version' -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  local command=${COMP_WORDS[1]}\n"
      "  case $command in\n");
  std::set<std::string> groups;
  for (const Command& command : command_table()) {
    if (second_word(command.name).empty()) continue;
    const std::string group = first_word(command.name);
    if (!groups.insert(group).second) continue;
    std::string seconds;
    for (const Command& other : command_table()) {
      if (first_word(other.name) == group)
        seconds.append(seconds.empty() ? "" : " ").append(second_word(other.name));
    }
    out.append("    " + group + ")\n");
    out.append("      if (( COMP_CWORD == 2 )); then COMPREPLY=($(compgen -W '" + seconds +
               "' -- \"$cur\")); return; fi\n");
    out.append("      command=\"$command ${COMP_WORDS[2]}\";;\n");
  }
  out.append(
      "  esac\n"
      "  local options='' paths='' values='' words=''\n"
      "  case $command in\n");
  for (const Command& command : command_table()) {
    std::string options("--help");
    std::string paths;
    std::string values;
    for (const OptionRule& option : options_of(command)) {
      const std::string name = "--" + std::string(option.name);
      options.append(" ").append(name);
      if (takes_path(option)) {
        paths.append(" ").append(name);
      } else if (option.takes_value) {
        values.append(" ").append(name);
      }
    }
    out.append("    " + single_quoted(command.name) + ") options='" + options + "' paths='" +
               paths + "' values='" + values + "'");
    if (wants_shell(command)) out.append(" words='" + shells() + "'");
    out.append(";;\n");
  }
  out.append(
      "  esac\n"
      "  case \" $paths \" in *\" $prev \"*) COMPREPLY=($(compgen -f -- \"$cur\")); return;; esac\n"
      "  case $prev in\n");
  // Options whose usual values are offered, each once.
  std::set<std::string_view> suggested;
  for (const Command& command : command_table()) {
    for (const OptionRule& option : options_of(command)) {
      if (option.suggestions.empty() || !suggested.insert(option.name).second) continue;
      out.append("    --" + std::string(option.name) + ") COMPREPLY=($(compgen -W " +
                 single_quoted(option.suggestions) + " -- \"$cur\")); return;;\n");
    }
  }
  out.append(
      "  esac\n"
      "  case \" $values \" in *\" $prev \"*) COMPREPLY=(); return;; esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  elif [[ -n $words ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o filenames -F _tindlebox tindlebox\n");
  return out;
}

// Text for inside a zsh _arguments or _describe item, itself inside single quotes.
std::string zsh_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out.push_back('\\');
    if (c == '\'') {
      out.append("'\\''");
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string zsh_script() {
  std::string out =
      "#compdef tindlebox\n"
      "# zsh completion for tindlebox (generated from its command table)\n"
      "_tindlebox() {\n"
      "  if (( CURRENT == 2 )); then\n"
      "    local -a commands\n"
      "    commands=(";
  for (const std::string& word : first_words()) {
    out.append("'" + zsh_text(word) + ":" + zsh_text(summary_of_word(word)) + "' ");
  }
  out.append(
      ")\n"
      "    _describe Befehl commands\n"
      "    compadd -- --help --version\n"
      "    return\n"
      "  fi\n"
      "  local command=$words[2]\n"
      "  shift words; (( CURRENT-- ))\n"
      "  case $command in\n");
  std::set<std::string> groups;
  for (const Command& command : command_table()) {
    if (second_word(command.name).empty()) continue;
    const std::string group = first_word(command.name);
    if (!groups.insert(group).second) continue;
    out.append("    " + group + ")\n      if (( CURRENT == 2 )); then compadd --");
    for (const Command& other : command_table()) {
      if (first_word(other.name) == group) out.append(" " + second_word(other.name));
    }
    out.append(
        "; return; fi\n      command=\"$command $words[2]\"; shift words; (( CURRENT-- ));;\n");
  }
  out.append("  esac\n  case $command in\n");
  for (const Command& command : command_table()) {
    out.append("    " + single_quoted(command.name) + ")\n      _arguments '--help[die Hilfe]'");
    for (const OptionRule& option : options_of(command)) {
      out.append(" '--" + std::string(option.name) + "[" + zsh_text(option.help) + "]");
      if (option.takes_value) {
        out.append(":").append(zsh_text(option.value_name)).append(":");
        out.append(takes_path(option)            ? std::string("_files")
                   : !option.suggestions.empty() ? "(" + zsh_text(option.suggestions) + ")"
                                                 : std::string(" "));
      }
      out.append("'");
    }
    std::size_t position = 1;
    for (const std::string_view positional : command.positionals) {
      const std::string action = wants_shell(command) ? "(" + shells() + ")"
                                 : positional == "ID" ? std::string(" ")
                                                      : std::string("_files");
      out.append(" '" + std::to_string(position++) + ":" + zsh_text(positional) + ":" + action +
                 "'");
    }
    out.append(";;\n");
  }
  out.append("  esac\n}\n_tindlebox \"$@\"\n");
  return out;
}

// Text inside double quotes for fish.
std::string fish_text(std::string_view text) {
  std::string out("\"");
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string fish_script() {
  std::string out =
      "# fish completion for tindlebox (generated from its command table)\n"
      "complete -c tindlebox -f\n"
      "complete -c tindlebox -n __fish_use_subcommand -l help -s h -d \"die Hilfe\"\n"
      "complete -c tindlebox -n __fish_use_subcommand -l version -d \"die Version von "
      "tindlebox\"\n";
  for (const std::string& word : first_words()) {
    out.append("complete -c tindlebox -n __fish_use_subcommand -a " + word + " -d " +
               fish_text(summary_of_word(word)) + "\n");
  }
  for (const Command& command : command_table()) {
    const std::string first = first_word(command.name);
    const std::string second = second_word(command.name);
    std::string condition = "__fish_seen_subcommand_from " + first;
    if (!second.empty()) {
      out.append("complete -c tindlebox -n " +
                 fish_text(condition + "; and not __fish_seen_subcommand_from " + second) + " -a " +
                 second + " -d " + fish_text(command.summary) + "\n");
      condition += "; and __fish_seen_subcommand_from " + second;
    }
    const std::string when = "complete -c tindlebox -n " + fish_text(condition);
    out.append(when + " -l help -d \"die Hilfe\"\n");
    for (const OptionRule& option : options_of(command)) {
      out.append(when + " -l " + std::string(option.name));
      if (takes_path(option)) {
        out.append(" -r -F");
      } else if (option.takes_value) {
        out.append(" -r");
        if (!option.suggestions.empty()) out.append(" -a " + fish_text(option.suggestions));
      }
      out.append(" -d " + fish_text(option.help) + "\n");
    }
    if (wants_shell(command)) {
      out.append(when + " -a " + fish_text(shells()) + "\n");
    } else if (!command.positionals.empty()) {
      out.append(when + " -F\n");
    }
  }
  return out;
}

// `text` for roff: backslashes and hyphens escaped, a leading dot or apostrophe defused.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out.append("\\&");
    if (c == '\\') {
      out.append("\\e");
    } else if (c == '-') {
      out.append("\\-");
    } else {
      out.push_back(c);
    }
    line_start = c == '\n';
  }
  return out;
}

constexpr std::string_view kManualDescription =
    "Ein Vault ist eine Datei, die Recovery-Phrasen (BIP39) verschlüsselt aufbewahrt. Geöffnet "
    "wird er mit dem Masterpasswort und dem Recovery-Key zusammen, oder mit dem "
    "Geräteschlüssel, den die App exportiert. Ein falsches Paar wird am Terminal bis zu dreimal "
    "erfragt; in Skripten gilt der erste Versuch.";
constexpr std::string_view kManualFiles =
    "Der Vault ist die Datei, die jeder Befehl als DATEI nennt. Beim Schreiben entsteht daneben "
    "eine temporäre Datei, deren Name mit einem Punkt und dem Namen des Vaults beginnt und auf "
    ".tmp-XXXXXX endet; sie wird an seine Stelle umbenannt. Eine, die ein abgebrochener Lauf "
    "liegen liess, entfernt der nächste schreibende Befehl.";
// Already in roff: the command lines are set without filling.
constexpr std::string_view kManualExamples =
    "Ein erster Vault, mit neuem Recovery-Key, und eine Phrase darin:\n"
    ".PP\n.nf\n.RS\n"
    "tindlebox create vault.tbx \\-\\-new\\-key\n"
    "tindlebox add vault.tbx \\-\\-name \"Ledger\" \\-\\-chain bitcoin\n"
    "tindlebox list vault.tbx\n"
    ".RE\n.fi\n.PP\n"
    "Eine Sicherung im Skript prüfen (Exit-Status 0 nur, wenn jeder Eintrag in Ordnung ist):\n"
    ".PP\n.nf\n.RS\n"
    "tindlebox check sicherung.tbx \\-\\-password\\-file pw.txt \\e\n"
    "    \\-\\-recovery\\-key\\-file key.txt \\-\\-json > befund.json || echo Fehler\n"
    ".RE\n.fi\n.PP\n"
    "Mit dem Geräteschlüssel aus der App einen Vault öffnen und ein Wort zeigen:\n"
    ".PP\n.nf\n.RS\n"
    "tindlebox list vault.tbx \\-\\-device\\-key\\-file geraet.key\n"
    "tindlebox reveal vault.tbx 3fa1 \\-\\-device\\-key\\-file geraet.key\n"
    ".RE\n.fi\n";

std::string usage_line(const Command& command) {
  std::string out("tindlebox ");
  out.append(command.name);
  for (const std::string_view positional : command.positionals) out.append(" ").append(positional);
  if (!command.usage_options.empty()) out.append(" ").append(command.usage_options);
  return out;
}

}  // namespace

std::optional<std::string> completion_script(std::string_view shell) {
  if (shell == "bash") return bash_script();
  if (shell == "zsh") return zsh_script();
  if (shell == "fish") return fish_script();
  return std::nullopt;
}

std::string manual_page() {
  std::string out;
  // The first line makes man run tbl, for the table of exit statuses. Hyphenation is off:
  // neither identifiers nor German compounds are broken at line ends.
  out.append("'\\\" t\n");
  out.append(".\\\" tindlebox(1), generated from the command table of tindlebox\n");
  // The man macros restore hyphenation and adjustment at each paragraph from these.
  out.append(".nr HY 0\n.ds AD l\n");
  out.append(".TH TINDLEBOX 1 \"\" \"tindlebox " + roff(methods::core_version()) +
             "\" \"Benutzerbefehle\"\n.nh\n.ad l\n");
  out.append(".SH BEZEICHNUNG\ntindlebox \\- " + roff(text::kToolSummary) + "\n");
  out.append(
      ".SH \xc3\x9c"
      "BERSICHT\n.B tindlebox\n.I BEFEHL\n.RI [ ARGUMENTE ]\n");
  out.append(".br\n.B tindlebox help\n.I BEFEHL\n");
  out.append(".SH BESCHREIBUNG\n" + roff(text::kAboutSecrets) + "\n");
  out.append(".PP\n" + roff(kManualDescription) + "\n");
  out.append(".SH BEFEHLE\n");
  for (const Command& command : command_table()) {
    out.append(".SS \"" + roff(usage_line(command)) + "\"\n");
    out.append(roff(reflowed(command.description)) + "\n");
    for (const OptionRule& option : options_of(command)) {
      out.append(".TP\n.B \\-\\-" + roff(option.name));
      if (option.takes_value) out.append(" \" " + roff(option.value_name) + "\"");
      out.append("\n").append(roff(option.help)).append("\n");
    }
  }
  out.append(".SH OPTIONEN\nBei jedem Befehl:\n");
  out.append(
      ".TP\n.BR \\-\\-help \", \" \\-h\ndie Hilfe zum Befehl (wie \\fBtindlebox help\\fR "
      "\\fIBEFEHL\\fR)\n");
  out.append(".TP\n.B \\-\\-version\ndie Version von tindlebox\n");
  out.append(".SH EXIT-STATUS\n.TS\nl lx.\n");
  for (const text::ExitStatusText& exit : text::kExitStatusTable) {
    out.append(std::to_string(exit.status) + "\tT{\n" + roff(exit.meaning) + "\nT}\n");
  }
  out.append(".TE\n");
  out.append(".SH DATEIEN\n" + roff(kManualFiles) + "\n");
  out.append(".SH BEISPIELE\n").append(kManualExamples);
  out.append(
      ".SH \"SIEHE AUCH\"\n\\fBtindlebox completion bash\\fR|\\fBzsh\\fR|\\fBfish\\fR "
      "gibt ein Skript zur Vervollständigung für die Shell aus.\n");
  return out;
}

}  // namespace tindlebox::cli
