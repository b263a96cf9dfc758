// Both documents are written straight into one growing buffer, without a document tree.
#include "native/summary.h"

#include <new>

#include "bytes/hex.h"
#include "text/json_writer.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

constexpr std::size_t kInitialCapacity = 128;

}  // namespace

Result<std::string> write_summary(const OpenVault& open_vault) {
  const VaultData& vault = open_vault.records;
  try {
    std::string out;
    out.reserve(kInitialCapacity);
    json::ObjectWriter<std::string> summary(out);
    summary.number_member("schema", vault.schema);
    summary.number_member("created_at", vault.created_at);
    summary.number_member("updated_at", vault.updated_at);
    summary.array_member("entries", vault.entries, [](std::string& text, const Entry& entry) {
      json::ObjectWriter<std::string> listing(text);
      write_entry_listing(listing, entry);
      listing.close();
    });
    summary.close();
    return out;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

Result<std::string> write_security_info(const VaultHeader& header) {
  try {
    std::string out;
    out.reserve(kInitialCapacity);
    json::ObjectWriter<std::string> info(out);
    info.number_member("format_version", 1);
    info.text_member("cipher", "XChaCha20-Poly1305");
    info.text_member("kdf", "Argon2id v1.3");
    info.number_member("memory_kib", header.kdf_params.memory_kib);
    info.number_member("iterations", header.kdf_params.iterations);
    info.number_member("parallelism", header.kdf_params.parallelism);
    info.text_member("factor_model",
                     "Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256");
    info.text_member("padding", "Authenticated fixed-size buckets");
    info.close();
    return out;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

std::string vault_id_text(const VaultHeader& header) { return hex_lower(header.vault_id); }

}  // namespace tindlebox
