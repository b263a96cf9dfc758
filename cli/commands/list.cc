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
// dates go without it. Ids are shown as far as they differ (and in full with `long_ids`).
std::string entry_table(const VaultSummary& summary, bool long_ids,
                        std::optional<std::size_t> width) {
  std::vector<std::string> ids;
  for (const EntrySummary& entry : summary.entries) ids.push_back(entry.id);
  const std::size_t id_length = long_ids ? std::string::npos : unique_prefix_length(ids);
  const auto rows_with = [&](bool times) {
    const auto when = [&](std::uint64_t seconds) {
      std::string shown = local_time(seconds);
      return times ? shown : shown.substr(0, shown.find(' '));
    };
    std::vector<std::vector<std::string>> rows{
        std::vector<std::string>(text::kListColumns.begin(), text::kListColumns.end())};
    for (const EntrySummary& entry : summary.entries) {
      rows.push_back({entry.name, entry.chain_id, std::to_string(entry.word_count),
                      std::string(text::language_name(entry.language)), when(entry.created_at),
                      when(entry.last_verified_at), entry.id.substr(0, id_length)});
    }
    return rows;
  };
  if (!width) return format_table(rows_with(true));
  const std::string full = format_table(rows_with(true));
  std::size_t widest = 0;
  for (std::size_t start = 0; start < full.size();) {
    const std::size_t end = full.find('\n', start);
    widest = std::max(widest, display_width(std::string_view(full).substr(start, end - start)));
    start = end + 1;
  }
  if (widest <= *width) return full;
  return fit_table(rows_with(false), {0, 1, 3}, width);
}

}  // namespace

int run_list(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  Console console;
  std::vector<std::uint8_t> file = read_vault(parsed.positional(0), console);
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
