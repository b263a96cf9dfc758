// Everything that needs no secret is checked first: name and chain profile, the options, then
// the vault is locked and read (a file that is not a vault, or one that cannot be changed, is
// reported before anything is asked). The phrase is validated before the vault is opened, so a
// typing error costs no Argon2id run and no password prompt; once the vault is open, the library
// compares it with the stored phrases, so that the same phrase is not stored twice unasked.
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "cli/wrapped_output.h"
#include "entries/entry_operations.h"
#include "native/checks.h"
#include "native/methods.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tindlebox::cli {
namespace {

// Refuses bytes that are not UTF-8 (what a Latin-1 terminal sends), naming the first of them.
void check_utf8(std::string_view field, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (decode_utf8(text, pos) == kInvalidCodePoint) {
      throw UsageError(
          text::field_not_utf8(field, start + 1, static_cast<unsigned char>(text[start])));
    }
  }
}

// The library's own check, told with what it found wrong.
void check_fields(const std::string& name, const std::string& chain) {
  const Result<void> checked = methods::check_entry_fields(name, chain);
  if (checked.ok()) return;
  check_utf8("Der Name", name);
  const std::size_t name_length = count_code_points(trim_white_space(name));
  if (name_length == 0 || name_length > kMaxNameCodePoints) {
    throw UsageError(text::name_length(name_length, kMaxNameCodePoints));
  }
  check_utf8("Das Chain-Profil", chain);
  const std::size_t chain_length = trim_white_space(chain).size();
  if (chain_length == 0 || chain_length > kMaxChainIdBytes) {
    throw UsageError(text::chain_length(chain_length, kMaxChainIdBytes));
  }
  fail(checked.error());
}

// Asks (on a terminal) or refuses (in a script) when the phrase is stored already; false when
// the person declines, which leaves the vault as it was and is no failure.
bool confirm_if_duplicate(const Arguments& parsed, Console& console, const SecretBytes& phrase,
                          const VaultSession& session) {
  if (parsed.flag("allow-duplicate")) return true;
  const std::vector<std::string> ids = take(methods::entries_with_phrase(session.slot(), phrase));
  if (ids.empty()) return true;
  if (::isatty(STDIN_FILENO) == 0 || !console.has_terminal()) {
    throw Failure(std::string(text::kDuplicateInScript));
  }
  const VaultSummary summary = session.summary();
  // Ids as short as list shows them: long enough to tell apart every entry of the vault.
  std::vector<std::string> all_ids;
  for (const EntrySummary& entry : summary.entries) all_ids.push_back(entry.id);
  const std::size_t shown = unique_prefix_length(all_ids);
  std::string entries;
  for (const std::string& id : ids) {
    for (const EntrySummary& entry : summary.entries) {
      if (entry.id != id) continue;
      if (!entries.empty()) entries += ", ";
      entries += "„" + printable(entry.name) + "“ (" + id.substr(0, shown) + ")";
      break;
    }
  }
  return console.terminal(text::kNoTerminal).ask_yes_no(text::duplicate_question(entries));
}

}  // namespace

int run_add(const Arguments& parsed) {
  const std::optional<std::string> name = parsed.value("name");
  const std::optional<std::string> chain = parsed.value("chain");
  if (!name) throw UsageError(text::missing_option("name"));
  if (!chain) throw UsageError(text::missing_option("chain"));
  check_fields(*name, *chain);
  const std::string& path = parsed.positional(0);
  check_unlock_options(parsed, path, ::isatty(STDIN_FILENO) == 0);
  VaultUpdate vault(path, lock_wait(parsed));

  Console console;
  const SecretBytes phrase = read_valid_phrase(console);

  const VaultSession session(parsed, console, vault.bytes());
  vault.release_bytes();
  if (!confirm_if_duplicate(parsed, console, phrase, session)) {
    print_text(text::kNothingAdded);
    return kExitSuccess;
  }
  const methods::ChangedFile changed =
      take(methods::add_entry(session.slot(), *name, *chain, phrase));
  vault.replace_or_undo(changed);

  const VaultSummary summary = session.summary();
  const EntrySummary& added = summary.entries.back();
  print_text(text::entry_added(printable(added.name), added.word_count, added.language, added.id));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
