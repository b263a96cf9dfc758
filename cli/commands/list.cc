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

int run_list(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  Console console;
  const std::vector<std::uint8_t> file = read_vault(parsed.positional(0), console);
  const VaultSession session(parsed, console, file);
  const VaultSummary summary = session.summary();
  if (parsed.flag("json")) {
    print(take(result_text(summary)) + "\n");
    return kExitSuccess;
  }

  std::string out = text::list_header(local_time(summary.created_at),
                                      local_time(summary.updated_at), summary.entries.size());
  if (summary.entries.empty()) {
    out += text::kNoEntries;
  } else {
    std::vector<std::vector<std::string>> rows{
        std::vector<std::string>(text::kListColumns.begin(), text::kListColumns.end())};
    for (const EntrySummary& entry : summary.entries) {
      rows.push_back({entry.name, entry.chain_id, std::to_string(entry.word_count),
                      std::string(text::language_name(entry.language)), local_time(entry.created_at),
                      local_time(entry.last_verified_at), entry.id});
    }
    out += format_table(rows);
  }
  print(out);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
