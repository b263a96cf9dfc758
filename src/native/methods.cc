// Operations that use the unlocked vault hold the slot lock from the Locked check to the end of
// the work; operations that install a vault do all their work first and take the lock only for
// the exchange, so a failure leaves the slot as it was. Adds and deletes leave the record of
// their change with the slot, which undoes it there if the file never reaches the caller. Each
// operation that handles a secret clears the vector registers as it returns.
#include "native/methods.h"

#include <type_traits>
#include <utility>

#include "base/messages.h"
#include "entries/entry_operations.h"
#include "entries/word_reveal.h"
#include "mnemonic/mnemonic.h"
#include "native/slot.h"
#include "native/summary.h"
#include "native/version.h"
#include "platform/register_wipe.h"
#include "qr/qr_matrix.h"
#include "recovery/recovery_key.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

namespace tindlebox::methods {

static_assert(std::is_nothrow_move_constructible_v<ChangedFile>,
              "a change's file must reach the frame, which undoes the change if the file cannot "
              "be handed on");

void ChangedFile::not_delivered() const noexcept { slot_->take_back_change(change_); }

Result<ChangedFile> add_entry(VaultSlot& slot, std::string_view name, std::string_view chain_id,
                              std::span<const std::uint8_t> phrase) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(OpenVault* const open_vault, guard.require_open_vault());
  TB_ASSIGN_OR_RETURN(ChangedVault changed,
                      tindlebox::add_entry(*open_vault, name, chain_id, phrase));
  const std::uint64_t change = guard.hold_change(std::move(changed.change));
  return ChangedFile(std::move(changed.file), slot, change);
}

std::string_view core_version() { return kCoreVersion; }

Result<std::vector<std::uint8_t>> create_vault(VaultSlot& slot,
                                               std::span<const std::uint8_t> password,
                                               std::string_view recovery_key) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  TB_ASSIGN_OR_RETURN(CreatedVault created, tindlebox::create_vault(password, recovery_key));
  slot.install_open_vault(std::move(created.open_vault));
  return std::move(created.file);
}

Result<ChangedFile> delete_entry(VaultSlot& slot, std::string_view entry_id) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(OpenVault* const open_vault, guard.require_open_vault());
  TB_ASSIGN_OR_RETURN(ChangedVault changed, tindlebox::delete_entry(*open_vault, entry_id));
  const std::uint64_t change = guard.hold_change(std::move(changed.change));
  return ChangedFile(std::move(changed.file), slot, change);
}

Result<SecretBytes> export_dek(VaultSlot& slot) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.require_open_vault());
  return secret_bytes_of(open_vault->dek.span());
}

Result<SecretText> generate_recovery_key() {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return tindlebox::generate_recovery_key();
}

bool is_unlocked(VaultSlot& slot) noexcept {
  SlotGuard guard(slot);
  return guard.unlocked();
}

void lock(VaultSlot& slot) noexcept {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  slot.clear_open_vault();
}

Result<VaultSummary> open_with_dek(VaultSlot& slot, std::span<const std::uint8_t> dek,
                                   std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  TB_ASSIGN_OR_RETURN(OpenVault open_vault, tindlebox::open_with_dek(dek, file));
  TB_ASSIGN_OR_RETURN(VaultSummary summary_of_it, summarize(open_vault));
  slot.install_open_vault(std::move(open_vault));
  return summary_of_it;
}

namespace {

// The summary of the entries `read` hands to its sink one by one, with the vault's own members
// from what it returns; room for all the entries `file` can hold is reserved up front.
template <class Read>
Result<VaultSummary> summary_as_read(std::span<const std::uint8_t> file, const Read& read) {
  VaultSummary summary;
  TB_TRY(reserve_for_entries(summary.entries, file.size()));
  const KeyedEntrySink keep_listing = [&summary](const VaultKeys&, Entry&& entry) {
    summary.entries.push_back(std::move(static_cast<EntryListing&>(entry)));
  };
  TB_ASSIGN_OR_RETURN(const VaultData vault, read(keep_listing));
  summary.schema = vault.schema;
  summary.created_at = vault.created_at;
  summary.updated_at = vault.updated_at;
  return summary;
}

}  // namespace

Result<VaultSummary> list_vault(std::span<const std::uint8_t> password,
                                std::string_view recovery_key, std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return summary_as_read(file, [&](const KeyedEntrySink& sink) {
    return tindlebox::read_entries(password, recovery_key, file, sink);
  });
}

Result<VaultSummary> list_with_dek(std::span<const std::uint8_t> dek,
                                   std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return summary_as_read(file, [&](const KeyedEntrySink& sink) {
    return tindlebox::read_entries_with_dek(dek, file, sink);
  });
}

Result<SecretText> qr_matrix(std::string_view text) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return tindlebox::qr_matrix(text);
}

Result<SecretBytes> reveal_word(VaultSlot& slot, std::string_view entry_id, std::int32_t position) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  if (position < 0) return CoreError::InvalidInput(detail_text::kWordPosition);
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.require_open_vault());
  return tindlebox::reveal_word(*open_vault, entry_id, static_cast<std::uint32_t>(position));
}

Result<SecurityInfo> security_info(std::span<const std::uint8_t> file) {
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  return security_info_of(sealed.header);
}

Result<HeaderInfo> header_info(std::span<const std::uint8_t> start, std::uint64_t file_size) {
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_start(start, file_size));
  return HeaderInfo{vault_id_of(sealed.header), security_info_of(sealed.header)};
}

Result<VaultSummary> summary(VaultSlot& slot) {
  SlotGuard guard(slot);
  TB_ASSIGN_OR_RETURN(const OpenVault* const open_vault, guard.require_open_vault());
  return summarize(*open_vault);
}

Result<VaultSummary> unlock_vault(VaultSlot& slot, std::span<const std::uint8_t> password,
                                  std::string_view recovery_key,
                                  std::span<const std::uint8_t> file) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  TB_ASSIGN_OR_RETURN(OpenVault open_vault, tindlebox::unlock_vault(password, recovery_key, file));
  TB_ASSIGN_OR_RETURN(VaultSummary summary_of_it, summarize(open_vault));
  slot.install_open_vault(std::move(open_vault));
  return summary_of_it;
}

Result<MnemonicValidation> validate_mnemonic(std::span<const std::uint8_t> phrase) {
  const VectorRegisterWipe wipe_on_return;  // runs after every other local
  return tindlebox::validate_mnemonic(phrase);
}

Result<VaultId> vault_id(std::span<const std::uint8_t> file) {
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  return vault_id_of(sealed.header);
}

}  // namespace tindlebox::methods
