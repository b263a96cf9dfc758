// Creating, unlocking and reopening a vault. The slow work (Argon2id, decryption, sealing)
// happens here, before the caller takes the slot lock to install the result.
#include "vault/lifecycle.h"

#include "base/messages.h"
#include "platform/clock.h"
#include "platform/declassify.h"
#include "platform/random.h"
#include "recovery/recovery_key.h"
#include "vault/file_format.h"
#include "vault/key_derivation.h"

namespace tindlebox {

Result<CreatedVault> create_vault(std::span<const std::uint8_t> password,
                                  std::string_view recovery_key_text, const KdfParams& cost) {
  TB_ASSIGN_OR_RETURN(const RecoveryKey recovery_key, parse_recovery_key(recovery_key_text));

  // The draws come in a fixed order, so a failing source fails at a predictable step.
  VaultHeader header;
  header.kdf_params = cost;
  header.reserved = 0;
  TB_TRY(fill_random(header.vault_id));
  TB_TRY(fill_random(header.kdf_salt));
  TB_TRY(fill_random(header.hkdf_salt));
  TB_TRY(fill_random(header.wrap_nonce));
  CreatedVault created;
  TB_TRY(fill_random(created.open_vault.dek.span()));
  mark_secret(created.open_vault.dek.data(), created.open_vault.dek.size());

  {
    TB_ASSIGN_OR_RETURN(const Key32 kek, derive_kek(password, recovery_key, header));
    TB_ASSIGN_OR_RETURN(header.wrapped_dek, wrap_dek(kek, created.open_vault.dek, header));
  }

  const std::uint64_t now = now_seconds();
  created.open_vault.records = VaultData{1, now, now, {}};
  created.open_vault.header = header;
  TB_ASSIGN_OR_RETURN(created.file, seal_vault(created.open_vault));
  return created;
}

namespace {

// The payload of `sealed` under `dek`, each entry handed to `sink` with the keys.
Result<VaultData> read_payload_entries(const SealedFile& sealed, const Key32& dek,
                                       const KeyedEntrySink& sink) {
  const VaultKeys keys{dek.span(), sealed.header};
  const EntrySink with_keys = [&](Entry&& entry) { sink(keys, std::move(entry)); };
  return open_payload(sealed, dek.span(), &with_keys);
}

// The DEK of `sealed` from master password and recovery key.
Result<Key32> unlock_dek(std::span<const std::uint8_t> password, std::string_view recovery_key_text,
                         const SealedFile& sealed) {
  TB_ASSIGN_OR_RETURN(const RecoveryKey recovery_key, parse_recovery_key(recovery_key_text));
  TB_ASSIGN_OR_RETURN(const Key32 kek, derive_kek(password, recovery_key, sealed.header));
  return unwrap_dek(kek, sealed.header);
}

}  // namespace

Result<OpenVault> unlock_vault(std::span<const std::uint8_t> password,
                               std::string_view recovery_key_text,
                               std::span<const std::uint8_t> file) {
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  OpenVault open_vault;
  TB_ASSIGN_OR_RETURN(open_vault.dek, unlock_dek(password, recovery_key_text, sealed));
  TB_ASSIGN_OR_RETURN(open_vault.records, open_payload(sealed, open_vault.dek.span()));
  open_vault.header = sealed.header;
  return open_vault;
}

Result<VaultData> read_entries(std::span<const std::uint8_t> password,
                               std::string_view recovery_key_text,
                               std::span<const std::uint8_t> file, const KeyedEntrySink& sink) {
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  TB_ASSIGN_OR_RETURN(const Key32 dek, unlock_dek(password, recovery_key_text, sealed));
  return read_payload_entries(sealed, dek, sink);
}

Result<OpenVault> open_with_dek(std::span<const std::uint8_t> dek,
                                std::span<const std::uint8_t> file) {
  if (dek.size() != 32) return CoreError::InvalidInput(detail_text::kDeviceKeyLength);
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  OpenVault open_vault;
  open_vault.dek = Key32(dek.first<32>());
  TB_ASSIGN_OR_RETURN(open_vault.records, open_payload(sealed, open_vault.dek.span()));
  // wrapped_dek is carried unchanged, so later files still open with password and recovery key.
  open_vault.header = sealed.header;
  return open_vault;
}

Result<VaultData> read_entries_with_dek(std::span<const std::uint8_t> dek,
                                        std::span<const std::uint8_t> file,
                                        const KeyedEntrySink& sink) {
  if (dek.size() != 32) return CoreError::InvalidInput(detail_text::kDeviceKeyLength);
  TB_ASSIGN_OR_RETURN(const SealedFile sealed, parse_vault_file(file));
  return read_payload_entries(sealed, Key32(dek.first<32>()), sink);
}

}  // namespace tindlebox
