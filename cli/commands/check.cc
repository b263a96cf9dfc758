// Reads the vault entry by entry and has the library open, validate and compare each sealed
// phrase with its record as it goes by; nothing of a phrase leaves the library, only the
// verdicts. Exit status 0 only when every entry is whole.
#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "native/checks.h"
#include "text/json_writer.h"

namespace tindlebox::cli {
namespace {

using Problem = EntryVerdict::Problem;

// These strings go into the "problem" member of the JSON output, so a script may compare against
// them; finding() supplies the wording for people. A new enumerator needs a case in both switches,
// or it falls through to "unknown" here and to an empty message there.
std::string_view problem_name(Problem problem) {
  switch (problem) {
    case Problem::kNone:
      return "none";
    case Problem::kDoesNotOpen:
      return "does_not_open";
    case Problem::kUnreadable:
      return "unreadable";
    case Problem::kInvalidPhrase:
      return "invalid_phrase";
    case Problem::kWordCount:
      return "word_count";
    case Problem::kLanguage:
      return "language";
    case Problem::kNotCanonical:
      return "not_canonical";
  }
  return "unknown";
}

// The entry carries the word count and language on record, the verdict those of the phrase itself,
// so a mismatch can name both. A record of 12 words over a phrase of 24 becomes
// entry_word_count(12, 24).
std::string finding(const EntryVerdict& verdict, const methods::EntryCheck& entry) {
  switch (verdict.problem) {
    case Problem::kNone:
      return std::string(text::kEntryWhole);
    case Problem::kDoesNotOpen:
      return std::string(text::kEntryDoesNotOpen);
    case Problem::kUnreadable:
      return std::string(text::kEntryUnreadable);
    case Problem::kInvalidPhrase:
      return text::entry_invalid_phrase(verdict.detail);
    case Problem::kWordCount:
      return text::entry_word_count(entry.word_count, verdict.phrase_word_count);
    case Problem::kLanguage:
      return text::entry_language(entry.language, verdict.phrase_language);
    case Problem::kNotCanonical:
      return std::string(text::kEntryNotCanonical);
  }
  return {};
}

}  // namespace

int run_check(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  Console console;
  FileBytes file = read_vault(parsed.positional(0), console);
  // The file's bytes are moved away here, so nothing below may use `file`.
  const std::vector<methods::EntryCheck> checks = check_entries(parsed, console, std::move(file));

  std::size_t damaged = 0;
  std::vector<std::string> findings;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (checks[i].verdict.problem != Problem::kNone) ++damaged;
    // Every check gets a finding, whole entries too, so findings[i] belongs to checks[i]; both
    // output forms rely on that.
    findings.push_back(finding(checks[i].verdict, checks[i]));
  }
  // A vault without entries has nothing damaged and counts as success.
  const int status = damaged == 0 ? kExitSuccess : kExitFailure;

  if (parsed.flag("json")) {
    std::string out;
    json::ObjectWriter<std::string> document(out);
    document.bool_member("ok", damaged == 0);
    document.number_member("checked", checks.size());
    document.number_member("damaged", damaged);
    // The callback gets no position, so this counter pairs each entry with its finding: the third
    // call takes findings[2]. That holds only while the callback runs once per entry, in order.
    std::size_t index = 0;
    document.array_member("entries", checks, [&](std::string& to, const methods::EntryCheck& c) {
      json::ObjectWriter<std::string> item(to);
      item.text_member("id", c.id);
      item.text_member("name", c.name);
      item.bool_member("ok", c.verdict.problem == Problem::kNone);
      item.text_member("problem", problem_name(c.verdict.problem));
      item.text_member("message", findings[index++]);
      item.close();
    });
    document.close();
    print(out + "\n");
    return status;
  }

  std::string out;
  // Without entries only the summary line is printed, with no bare column header.
  if (!checks.empty()) {
    std::vector<std::string> ids;
    for (const methods::EntryCheck& c : checks) ids.push_back(c.id);
    // The table cuts ids to the length that tells them apart, whereas the JSON above gives them
    // whole.
    const std::size_t shown = unique_prefix_length(ids);
    // Row 0 is the header, so checks[i] lands in row i + 1.
    std::vector<std::vector<std::string>> rows{
        std::vector<std::string>(text::kCheckColumns.begin(), text::kCheckColumns.end())};
    for (std::size_t i = 0; i < checks.size(); ++i) {
      rows.push_back({checks[i].name, checks[i].id.substr(0, shown), findings[i]});
    }
    out += fit_table(rows, {0}, output_columns());
    out += "\n";
  }
  out += text::check_summary(checks.size(), damaged);
  print(out);
  return status;
}

}  // namespace tindlebox::cli
