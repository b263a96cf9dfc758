// list: the entries of a vault as a table, or as JSON.
#include <algorithm>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "native/documents.h"

namespace tindlebox::cli {
namespace {

// Name and chain profile are cut to fit; if only the time of day makes them too narrow, the
// dates go without it. Ids are shown as far as they differ. With `long_form` every field is
// shown whole (the ids in full, and when the phrase was last checked as a whole), as a table
// when it fits and otherwise as one block per entry.
std::string entry_table(const VaultSummary& summary, bool long_form,
                        std::optional<std::size_t> width) {
  std::vector<std::string> ids;
  for (const EntrySummary& entry : summary.entries) ids.push_back(entry.id);
  const std::size_t id_length = long_form ? std::string::npos : unique_prefix_length(ids);
  const auto rows_with = [&](bool times) {
    const auto when = [&](std::uint64_t seconds) {
      std::string shown = local_time(seconds);
      return times ? shown : shown.substr(0, shown.find(' '));
    };
    std::vector<std::vector<std::string>> rows{
        std::vector<std::string>(text::kListColumns.begin(), text::kListColumns.end())};
    if (long_form) rows.front().insert(rows.front().end() - 1, std::string(text::kVerifiedColumn));
    for (const EntrySummary& entry : summary.entries) {
      rows.push_back({entry.name, entry.chain_id, std::to_string(entry.word_count),
                      std::string(text::language_name(entry.language)), when(entry.created_at),
                      entry.id.substr(0, id_length)});
      if (long_form) rows.back().insert(rows.back().end() - 1, when(entry.last_verified_at));
    }
    return rows;
  };
  const std::string full = format_table(rows_with(true));
  if (!width || table_width(full) <= *width) return full;
  if (long_form) return format_records(rows_with(true), *width);
  return fit_table(rows_with(false), {0, 1, 3}, width);
}

}  // namespace

int run_list(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  Console console;
  FileBytes file = read_vault(parsed.positional(0), console);
  const VaultSummary summary = list_entries(parsed, console, std::move(file));
  if (parsed.flag("json")) {
    print(take(result_text(summary)) + "\n");
    return kExitSuccess;
  }

  std::string out = text::list_header(local_time(summary.created_at),
                                      local_time(summary.updated_at), summary.entries.size());
  if (summary.entries.empty()) {
    out += text::kNoEntries;
  } else {
    out += entry_table(summary, parsed.flag("long"), output_columns());
  }
  print(out);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
