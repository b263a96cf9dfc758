// Every document is compact UTF-8 with a fixed member order, written straight into one growing
// buffer (started at 128 bytes) without a document tree. Running out of memory is Internal.
#include "native/documents.h"

#include <new>

#include "text/json_writer.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

constexpr std::size_t kInitialCapacity = 128;

// Runs `write` on a fresh buffer, turning a failed allocation into Internal.
template <class Write>
Result<std::string> written(Write write) {
  try {
    std::string out;
    out.reserve(kInitialCapacity);
    json::ObjectWriter<std::string> document(out);
    write(document);
    document.close();
    return out;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

}  // namespace

Result<std::string> result_text(const VaultSummary& summary) {
  return written([&](json::ObjectWriter<std::string>& document) {
    document.number_member("schema", summary.schema);
    document.number_member("created_at", summary.created_at);
    document.number_member("updated_at", summary.updated_at);
    document.array_member("entries", summary.entries,
                          [](std::string& text, const EntrySummary& entry) {
                            json::ObjectWriter<std::string> listing(text);
                            write_entry_listing(listing, entry);
                            listing.close();
                          });
  });
}

void write_security_members(json::ObjectWriter<std::string>& document, const SecurityInfo& info) {
  document.number_member("format_version", info.format_version);
  document.text_member("cipher", info.cipher);
  document.text_member("kdf", info.kdf);
  document.number_member("memory_kib", info.kdf_params.memory_kib);
  document.number_member("iterations", info.kdf_params.iterations);
  document.number_member("parallelism", info.kdf_params.parallelism);
  document.text_member("factor_model", info.factor_model);
  document.text_member("padding", info.padding);
}

Result<std::string> result_text(const SecurityInfo& info) {
  return written(
      [&](json::ObjectWriter<std::string>& document) { write_security_members(document, info); });
}

Result<std::string> result_text(const MnemonicValidation& validation) {
  return written([&](json::ObjectWriter<std::string>& document) {
    document.bool_member("valid", validation.valid);
    document.number_member("word_count", validation.word_count);
    document.text_member("language", validation.language);
    document.text_member("message", validation.message);
  });
}

Result<std::string> result_text(const VaultId& id) {
  try {
    return id.text();
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
