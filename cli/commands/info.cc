// Reads only the plaintext header (through the library's reader): nothing is asked and
// nothing decrypted. The padding bucket follows from the file size, which is the bucket plus
// the 208 bytes of header, payload nonce, length and tag.
#include <array>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/console.h"
#include "cli/json_output.h"
#include "cli/vault_file.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

constexpr std::size_t kFraming = 208;

std::string bucket_text(std::size_t file_size) {
  static constexpr std::array<std::pair<std::size_t, std::string_view>, 6> kBuckets{{
      {65536, "64 KiB"},
      {262144, "256 KiB"},
      {1048576, "1 MiB"},
      {4194304, "4 MiB"},
      {16777216, "16 MiB"},
      {67108864, "64 MiB"},
  }};
  const std::size_t payload = file_size - kFraming;
  for (const auto& [size, name] : kBuckets) {
    if (size == payload) return std::string(name);
  }
  return text::no_bucket(payload);
}

}  // namespace

int run_info(const Arguments& parsed) {
  Console console;
  const std::vector<std::uint8_t> file = read_vault(parsed.positional(0), console);
  const std::string vault_id = take(methods::vault_id(file)).text();
  const SecurityInfo info = take(methods::security_info(file));
  if (parsed.flag("json")) {
    print(info_json(vault_id, file.size(), info));
    return kExitSuccess;
  }

  print(text::info({vault_id, file.size(), bucket_text(file.size()), info.format_version,
                     info.cipher, info.kdf, info.kdf_params.memory_kib, info.kdf_params.iterations,
                     info.kdf_params.parallelism, info.factor_model, info.padding}));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
