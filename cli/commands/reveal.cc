// Each word comes from the library on its own and lives in a wiping buffer until it has been
// shown; on the terminal it stays visible only until Enter, and no line feed follows it, so it
// does not scroll into the terminal's history.
#include <charconv>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/vault_session.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

// The most words a BIP39 phrase has: a position beyond it is refused before anything is asked.
constexpr std::int32_t kMaxWords = 24;

std::int32_t word_position(const std::string& number) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    throw UsageError(text::word_beyond_any(static_cast<std::size_t>(kMaxWords) + 1, kMaxWords));
  }
  if (error != std::errc() || end != number.data() + number.size() || value < 1) {
    throw UsageError(std::string(text::kWordNumber));
  }
  if (value > kMaxWords) {
    throw UsageError(text::word_beyond_any(static_cast<std::size_t>(value), kMaxWords));
  }
  return value - 1;
}

SecretText word_line(const EntrySummary& entry, std::size_t position, const SecretBytes& word) {
  SecretText line;
  line.append(text::word_label(position + 1, entry.word_count));
  line.append(std::string_view(reinterpret_cast<const char*>(word.data()), word.size()));
  line.append(text::kEnterToContinue);
  return line;
}

}  // namespace

int run_reveal(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  const std::string& id = parsed.positional(1);
  check_id_prefix(id);
  const std::optional<std::string> word = parsed.value("word");
  const bool single = word.has_value();
  const std::int32_t single_position = single ? word_position(*word) : 0;
  Console console;
  FileBytes file = read_vault(parsed.positional(0), console);
  // The word-by-word display needs the terminal; find that out before asking for anything.
  if (!single) console.terminal(text::kNoTerminalForReveal);
  const VaultSession session(parsed, console, std::move(file));
  const VaultSummary summary = session.summary();
  const EntrySummary& entry = find_entry(summary, id);

  if (single) {
    if (static_cast<std::size_t>(single_position) >= entry.word_count) {
      throw UsageError(
          text::word_beyond_entry(static_cast<std::size_t>(single_position) + 1, entry.word_count));
    }
    SecretBytes shown = take(methods::reveal_word(session.slot(), entry.id, single_position));
    shown.push_back('\n');
    print(std::string_view(reinterpret_cast<const char*>(shown.data()), shown.size()));
    return kExitSuccess;
  }
  Terminal& terminal = console.terminal(text::kNoTerminalForReveal);
  terminal.write(text::reveal_intro(printable(entry.name), entry.word_count));
  for (std::size_t position = 0; position < entry.word_count; ++position) {
    const SecretBytes shown =
        take(methods::reveal_word(session.slot(), entry.id, static_cast<std::int32_t>(position)));
    terminal.show_until_enter(word_line(entry, position, shown).view());
  }
  terminal.write(text::reveal_done(entry.word_count));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
