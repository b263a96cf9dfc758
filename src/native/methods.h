// One operation per native method of NativeCore, free of JNI: each takes the arguments as native
// values (and the vault slot it acts on, if any), composes the slot with the operations of the
// other concerns, and returns the
// native result or the CoreError the Java side will see (which kinds each may give is listed in
// native/method_errors.h). Results are typed records; their text for Java is written by
// native/documents.h. Argument reading, result making and throwing are
// the JNI frame's; these functions never see the runtime.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "entries/entry_operations.h"
#include "mnemonic/mnemonic.h"
#include "native/slot.h"
#include "native/summary.h"
#include "platform/secret.h"

namespace tindlebox::methods {

// The file of an add or delete, made while the change already stands in the unlocked vault,
// whose record the slot holds. When the file cannot be handed to the caller after all,
// not_delivered() says so, and the slot undoes the change (see HeldChanges::not_delivered), so
// the vault does not run ahead of the last file the caller has. The slot must outlive it.
class ChangedFile {
 public:
  ChangedFile(std::vector<std::uint8_t> file, VaultSlot& slot, std::uint64_t change)
      : file_(std::move(file)), slot_(&slot), change_(change) {}

  const std::vector<std::uint8_t>& file() const { return file_; }
  std::span<const std::uint8_t> bytes() const { return file_; }

  void not_delivered() const noexcept;

 private:
  std::vector<std::uint8_t> file_;
  VaultSlot* slot_;
  std::uint64_t change_;  // its number in the slot
};

// The new sealed vault file.
Result<ChangedFile> add_entry(VaultSlot& slot, std::string_view name, std::string_view chain_id,
                              std::span<const std::uint8_t> phrase);

// The library's version text: the project version the build was configured with.
std::string_view core_version();

// Creates a vault, installs it and returns its first file; the slot is untouched on failure.
Result<std::vector<std::uint8_t>> create_vault(VaultSlot& slot,
                                               std::span<const std::uint8_t> password,
                                               std::string_view recovery_key);

// The new sealed vault file.
Result<ChangedFile> delete_entry(VaultSlot& slot, std::string_view entry_id);

// A copy of the unlocked vault's 32-byte data key.
Result<SecretBytes> export_dek(VaultSlot& slot);

// A new recovery key text.
Result<SecretText> generate_recovery_key();

// Whether the slot holds an unlocked vault. A failing mutex is a broken invariant, hence
// noexcept: the process ends rather than answering wrongly.
bool is_unlocked(VaultSlot& slot) noexcept;

// Empties the slot, wiping the unlocked vault's key. noexcept for the same reason.
void lock(VaultSlot& slot) noexcept;

// Opens `file` with the device key, installs it and returns its summary. The key length is
// checked before the file is looked at.
Result<VaultSummary> open_with_dek(VaultSlot& slot, std::span<const std::uint8_t> dek,
                                   std::span<const std::uint8_t> file);

// The summary of `file` as unlock_vault or open_with_dek would return it, read entry by entry
// for a caller that only lists the entries: nothing is installed, and the entries with their
// sealed phrases never stand all together in memory.
Result<VaultSummary> list_vault(std::span<const std::uint8_t> password,
                                std::string_view recovery_key, std::span<const std::uint8_t> file);
Result<VaultSummary> list_with_dek(std::span<const std::uint8_t> dek,
                                   std::span<const std::uint8_t> file);

// The QR module matrix text of `text`.
Result<SecretText> qr_matrix(std::string_view text);

// One word of an entry's phrase. A negative position is rejected before the slot is consulted.
Result<SecretBytes> reveal_word(VaultSlot& slot, std::string_view entry_id, std::int32_t position);

// The security information of `file`'s header.
Result<SecurityInfo> security_info(std::span<const std::uint8_t> file);
// The identifier and security information of a file of `file_size` bytes from its first bytes
// alone (kCiphertextOffset of them, or the whole file when shorter), checked as `vault_id` and
// `security_info` check the whole file, for a caller that need not read the payload.
struct HeaderInfo {
  VaultId vault_id;
  SecurityInfo security;
};
Result<HeaderInfo> header_info(std::span<const std::uint8_t> start, std::uint64_t file_size);

// The summary of the unlocked vault.
Result<VaultSummary> summary(VaultSlot& slot);

// Unlocks `file` with master password and recovery key, installs it and returns its summary;
// the slot is untouched on failure.
Result<VaultSummary> unlock_vault(VaultSlot& slot, std::span<const std::uint8_t> password,
                                  std::string_view recovery_key,
                                  std::span<const std::uint8_t> file);

// The verdict on a phrase; an invalid phrase is reported inside it.
Result<MnemonicValidation> validate_mnemonic(std::span<const std::uint8_t> phrase);

// `file`'s vault identifier.
Result<VaultId> vault_id(std::span<const std::uint8_t> file);

}  // namespace tindlebox::methods
