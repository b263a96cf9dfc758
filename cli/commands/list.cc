// list: the entries of a vault as a table, or as JSON.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The table's cells, row 0 the header, as views: into the entries for the texts they hold, into
// one block of text for the word counts and dates. No cell is a string of its own.
class EntryCells {
 public:
  EntryCells(const VaultSummary& summary, bool long_form, std::size_t id_length)
      : entries_(summary.entries),
        long_form_(long_form),
        id_length_(id_length),
        pieces_(long_form ? 3 : 2) {
    // Each piece of `made_` is recorded by where it ends.
    made_.reserve(entries_.size() * (long_form ? 36 : 20));
    ends_.reserve(entries_.size() * pieces_);
    for (const EntrySummary& entry : entries_) {
      char digits[4];
      const auto written = std::to_chars(std::begin(digits), std::end(digits), entry.word_count);
      made_.append(digits, written.ptr);
      ends_.push_back(made_.size());
      add_date(entry.created_at);
      if (long_form) add_date(entry.last_verified_at);
    }
  }

  std::size_t rows() const { return entries_.size() + 1; }
  std::size_t id_length() const { return id_length_; }
  std::size_t columns() const { return text::kListColumns.size() + (long_form_ ? 1 : 0); }

  // Name, chain profile, words, language, created, [checked as a whole,] id.
  std::string_view operator()(std::size_t row, std::size_t column) const {
    const std::size_t last = columns() - 1;
    if (row == 0) {
      if (long_form_ && column == last - 1) return text::kVerifiedColumn;
      return text::kListColumns[column == last ? text::kListColumns.size() - 1 : column];
    }
    const EntrySummary& entry = entries_[row - 1];
    const std::size_t pieces = (row - 1) * pieces_;
    switch (column) {
      case 0:
        return entry.name;
      case 1:
        return entry.chain_id;
      case 2:
        return piece(pieces);
      case 3:
        return text::language_name(entry.language);
      case 4:
        return piece(pieces + 1);
      default:
        return column == last ? std::string_view(entry.id).substr(0, id_length_)
                              : piece(pieces + 2);
    }
  }

 private:
  // Entries added together share their second, which is then converted once.
  void add_date(std::uint64_t seconds) {
    if (last_shown_.empty() || seconds != last_seconds_) {
      last_shown_.clear();
      append_local_time(last_shown_, seconds);
      last_seconds_ = seconds;
    }
    made_ += last_shown_;
    ends_.push_back(made_.size());
  }

  std::string_view piece(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(made_).substr(start, ends_[index] - start);
  }

  const std::vector<EntrySummary>& entries_;
  bool long_form_;
  std::size_t id_length_;
  std::size_t pieces_;  // of `made_` a row
  std::string made_;
  std::vector<std::size_t> ends_;
  std::string last_shown_;
  std::uint64_t last_seconds_ = 0;
};

// Ids are shown as far as they differ, or whole with `long_form`.
EntryCells entry_cells(const VaultSummary& summary, bool long_form) {
  std::vector<std::string_view> ids;
  ids.reserve(summary.entries.size());
  for (const EntrySummary& entry : summary.entries) ids.push_back(entry.id);
  return EntryCells(summary, long_form, long_form ? std::string::npos : unique_prefix_length(ids));
}

// Into a file or a pipe, where nothing is cut to fit: the table printed a piece at a time as its
// lines are written (for a large vault it runs to megabytes).
void print_entry_table(const VaultSummary& summary, bool long_form) {
  const EntryCells cells = entry_cells(summary, long_form);
  PiecewiseOutput out;
  table_lines(cells.rows(), cells.columns(), cells,
              [&](std::string_view line) { out.insert(out.end(), line.begin(), line.end()); });
  out.finish();
}

// On a terminal of `width` columns. Name and chain profile are cut to fit; if only the time of
// day makes them too narrow, the dates go without it. With `long_form` every field is shown
// whole (the ids in full, and when the phrase was last checked as a whole), as a table when it
// fits and otherwise as one block per entry.
std::string entry_table(const VaultSummary& summary, bool long_form, std::size_t width) {
  const EntryCells cells = entry_cells(summary, long_form);
  const std::string full = format_table(cells.rows(), cells.columns(), cells);
  if (table_width(full) <= width) return full;
  const std::size_t id_length = cells.id_length();
  // Only on a terminal too narrow for the whole table: the rows as texts, to be cut.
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
  if (long_form) return format_records(rows_with(true), width);
  return fit_table(rows_with(false), {0, 1, 3}, width);
}

}  // namespace

int run_list(const Arguments& parsed) {
  check_unlock_options(parsed, parsed.positional(0));
  Console console;
  FileBytes file = read_vault(parsed.positional(0), console);
  const VaultSummary summary = list_entries(parsed, console, std::move(file));
  if (parsed.flag("json")) {
    PiecewiseOutput out;
    write_summary(out, summary);
    out.push_back('\n');
    out.finish();
    return kExitSuccess;
  }

  const std::string header = text::list_header(
      local_time(summary.created_at), local_time(summary.updated_at), summary.entries.size());
  if (summary.entries.empty()) {
    print(header + std::string(text::kNoEntries));
    return kExitSuccess;
  }
  const bool long_form = parsed.flag("long");
  const std::optional<std::size_t> width = output_columns();
  if (!width) {
    print(header);
    print_entry_table(summary, long_form);
    return kExitSuccess;
  }
  // The table as it is, not copied once more behind the header.
  const std::string table = entry_table(summary, long_form, *width);
  print(header);
  print(table);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
