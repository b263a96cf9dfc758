// add_entry and delete_entry: check, change the open vault, re-seal. A change whose seal fails
// is taken back, so the open vault never holds anything the caller was not given a file of; the
// record of the change goes out with the file, so the caller can take it back too.
#include "entries/entry_operations.h"

#include <array>
#include <utility>

#include "base/messages.h"
#include "bytes/hex.h"
#include "entries/phrase_seal.h"
#include "mnemonic/mnemonic.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "vault/file_format.h"

namespace tindlebox {
namespace {

// Runs `undo` when the scope is left without commit(): on an error return and also when
// sealing throws (an allocation of the padded payload failing), which the call frame reports.
template <class Undo>
class UndoUnlessCommitted {
 public:
  explicit UndoUnlessCommitted(Undo undo) : undo_(std::move(undo)) {}
  ~UndoUnlessCommitted() {
    if (!committed_) undo_();
  }
  UndoUnlessCommitted(const UndoUnlessCommitted&) = delete;
  UndoUnlessCommitted& operator=(const UndoUnlessCommitted&) = delete;
  void commit() { committed_ = true; }

 private:
  Undo undo_;
  bool committed_ = false;
};

// Seals the changed vault; the change is undone unless the seal succeeds.
Result<ChangedVault> seal_or_undo(OpenVault& open_vault, EntryChange change) {
  UndoUnlessCommitted guard([&] { change.undo(open_vault.records); });
  Result<std::vector<std::uint8_t>> file = seal_vault(open_vault);
  if (!file.ok()) return file.take_error();
  guard.commit();
  return ChangedVault{std::move(file).value(), std::move(change)};
}

}  // namespace

// Bytes that are not UTF-8 are no characters, so such a name has no length in characters and
// such a profile is no text: each is refused with its field's text, before anything is sealed,
// since the payload reader would refuse the file that held it.
Result<void> check_entry_fields(std::string_view name, std::string_view chain_id) {
  const std::string_view trimmed_name = trim_white_space(name);
  const std::size_t name_length = count_code_points(trimmed_name);
  if (!is_storable_text(trimmed_name) || name_length == 0 || name_length > kMaxNameCodePoints) {
    return CoreError::InvalidInput(detail_text::kNameLength);
  }
  const std::string_view trimmed_chain = trim_white_space(chain_id);
  if (!is_storable_text(trimmed_chain) || trimmed_chain.empty() ||
      trimmed_chain.size() > kMaxChainIdBytes) {
    return CoreError::InvalidInput(detail_text::kChainProfile);
  }
  return {};
}

Result<ChangedVault> add_entry(OpenVault& open_vault, std::string_view name,
                               std::string_view chain_id, std::span<const std::uint8_t> phrase) {
  TB_TRY(check_entry_fields(name, chain_id));
  const std::string_view trimmed_name = trim_white_space(name);
  const std::string_view trimmed_chain = trim_white_space(chain_id);
  TB_ASSIGN_OR_RETURN(const ParsedMnemonic parsed, parse_mnemonic(phrase));

  VaultData& vault = open_vault.records;
  // A payload with more entries does not open, so no add may produce one.
  if (vault.entries.size() >= kMaxEntries) return CoreError::InvalidInput(detail_text::kEntryLimit);

  std::array<std::uint8_t, 16> id_bytes{};
  TB_TRY(fill_random(id_bytes));
  std::string id = hex_lower(id_bytes);
  TB_ASSIGN_OR_RETURN(SealedPhrase sealed,
                      seal_entry_phrase(open_vault.dek.span(), open_vault.header.vault_id, id,
                                        trimmed_chain, parsed.phrase.view()));
  const std::uint64_t now = now_seconds();

  Entry entry;
  entry.id = std::move(id);
  entry.name = std::string(trimmed_name);
  entry.chain_id = std::string(trimmed_chain);
  entry.word_count = parsed.word_count;
  entry.language = parsed.language;
  entry.created_at = now;
  entry.last_verified_at = now;
  entry.phrase_nonce = std::move(sealed.phrase_nonce);
  entry.phrase_ciphertext = std::move(sealed.phrase_ciphertext);

  const std::uint64_t previous_updated_at = vault.updated_at;
  // The record is made before the change, so that nothing can fail between change and record.
  EntryChange change = EntryChange::appended(previous_updated_at);
  vault.entries.push_back(std::move(entry));
  vault.updated_at = now;
  return seal_or_undo(open_vault, std::move(change));
}

Result<ChangedVault> delete_entry(OpenVault& open_vault, std::string_view entry_id) {
  std::vector<Entry>& entries = open_vault.records.entries;
  // Positions first, so that the pass below allocates nothing and cannot stop half-way.
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == entry_id) positions.push_back(i);
  }
  if (positions.empty()) return CoreError::EntryNotFound();

  std::vector<Entry> removed;
  removed.reserve(positions.size());
  const std::size_t original_size = entries.size();
  std::size_t kept = 0;
  for (std::size_t i = 0, next = 0; i < original_size; ++i) {
    if (next < positions.size() && positions[next] == i) {
      removed.push_back(std::move(entries[i]));
      ++next;
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());

  EntryChange change = EntryChange::removed(open_vault.records.updated_at, original_size,
                                            std::move(positions), std::move(removed));
  open_vault.records.updated_at = now_seconds();
  return seal_or_undo(open_vault, std::move(change));
}

EntryChange EntryChange::appended(std::uint64_t previous_updated_at) {
  EntryChange change;
  change.previous_updated_at_ = previous_updated_at;
  return change;
}

EntryChange EntryChange::removed(std::uint64_t previous_updated_at, std::size_t previous_size,
                                 std::vector<std::size_t> positions, std::vector<Entry> removed) {
  EntryChange change;
  change.previous_updated_at_ = previous_updated_at;
  change.previous_size_ = previous_size;
  change.positions_ = std::move(positions);
  change.removed_ = std::move(removed);
  return change;
}

void EntryChange::undo(VaultData& vault) noexcept {
  std::vector<Entry>& entries = vault.entries;
  if (positions_.empty()) {
    entries.pop_back();
  } else {
    // Back to the old list: growing within the old capacity does not reallocate, and the kept
    // entries only move towards the end, so walking backwards never overwrites one unmoved.
    std::size_t from = entries.size();
    entries.resize(previous_size_);
    std::size_t back = removed_.size();
    for (std::size_t i = previous_size_; i-- > 0;) {
      if (back > 0 && positions_[back - 1] == i) {
        entries[i] = std::move(removed_[--back]);
      } else if (--from != i) {
        entries[i] = std::move(entries[from]);
      }
    }
    removed_.clear();
  }
  vault.updated_at = previous_updated_at_;
}

}  // namespace tindlebox
