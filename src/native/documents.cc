// Every document is compact UTF-8 with a fixed member order, written straight into one growing
// buffer (started at 128 bytes) without a document tree. Running out of memory is Internal.
#include "native/documents.h"

#include <new>

#include "text/json_writer.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

constexpr std::size_t kInitialCapacity = 128;

// Runs `write(out)` on a fresh buffer, turning a failed allocation into Internal.
template <class Write>
Result<std::string> text_written(Write write) {
  try {
    std::string out;
    out.reserve(kInitialCapacity);
    write(out);
    return out;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

// The same for one object written by `write(document)`.
template <class Write>
Result<std::string> written(Write write) {
  return text_written([&](std::string& out) {
    json::ObjectWriter<std::string> document(out);
    write(document);
    document.close();
  });
}

}  // namespace

Result<std::string> result_text(const VaultSummary& summary) {
  return text_written([&](std::string& out) { write_summary(out, summary); });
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
