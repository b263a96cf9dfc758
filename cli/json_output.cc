#include "cli/json_output.h"

#include "text/json_writer.h"

namespace tindlebox::cli {

std::string info_json(const std::string& vault_id, std::uint64_t file_size,
                      const SecurityInfo& info) {
  std::string out;
  json::ObjectWriter<std::string> object(out);
  object.text_member("vault_id", vault_id);
  object.number_member("file_size", file_size);
  object.number_member("format_version", info.format_version);
  object.text_member("cipher", info.cipher);
  object.text_member("kdf", info.kdf);
  object.number_member("memory_kib", info.kdf_params.memory_kib);
  object.number_member("iterations", info.kdf_params.iterations);
  object.number_member("parallelism", info.kdf_params.parallelism);
  object.text_member("factor_model", info.factor_model);
  object.text_member("padding", info.padding);
  object.close();
  out.push_back('\n');
  return out;
}

std::string list_json(const VaultSummary& summary) {
  std::string out;
  json::ObjectWriter<std::string> object(out);
  object.number_member("created_at", summary.created_at);
  object.number_member("updated_at", summary.updated_at);
  object.array_member("entries", summary.entries, [](std::string& o, const EntrySummary& entry) {
    json::ObjectWriter<std::string> item(o);
    item.text_member("id", entry.id);
    item.text_member("name", entry.name);
    item.text_member("chain_id", entry.chain_id);
    item.number_member("word_count", entry.word_count);
    item.text_member("language", entry.language);
    item.number_member("created_at", entry.created_at);
    item.number_member("last_verified_at", entry.last_verified_at);
    item.close();
  });
  object.close();
  out.push_back('\n');
  return out;
}

std::string validation_json(const MnemonicValidation& validation) {
  std::string out;
  json::ObjectWriter<std::string> object(out);
  object.bool_member("valid", validation.valid);
  object.number_member("word_count", validation.word_count);
  object.text_member("language", validation.language);
  object.text_member("message", validation.message);
  object.close();
  out.push_back('\n');
  return out;
}

}  // namespace tindlebox::cli
