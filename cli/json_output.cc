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

}  // namespace tindlebox::cli
