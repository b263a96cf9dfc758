// Reads only the plaintext header (through the library's reader): nothing is asked and
// nothing decrypted. The padding bucket follows from the file size, which is the bucket plus
// the 208 bytes of header, payload nonce, length and tag.
#include <array>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/vault_session.h"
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
  return "keine feste Stufe (" + std::to_string(payload) + " Bytes Nutzlast)";
}

}  // namespace

int run_info(CommandArgs args) {
  const Arguments parsed = parse_arguments({{}, {"DATEI"}}, args);
  if (parsed.help()) return show_help("info");
  const std::vector<std::uint8_t> file = load_vault_file(parsed.positional(0));
  const std::string vault_id = take(methods::vault_id(file)).text();
  const SecurityInfo info = take(methods::security_info(file));

  std::string out;
  out += "Vault-ID:            " + vault_id + "\n";
  out += "Dateigrösse:         " + std::to_string(file.size()) + " Bytes\n";
  out += "Padding-Stufe:       " + bucket_text(file.size()) + "\n";
  out += "Formatversion:       " + std::to_string(info.format_version) + "\n";
  out += "Verschlüsselung:     " + std::string(info.cipher) + "\n";
  out += "Schlüsselableitung:  " + std::string(info.kdf) + ", " +
         std::to_string(info.kdf_params.memory_kib) + " KiB, " +
         std::to_string(info.kdf_params.iterations) + " Durchläufe, " +
         std::to_string(info.kdf_params.parallelism) + " Lanes\n";
  out += "Faktoren:            " + std::string(info.factor_model) + "\n";
  out += "Padding:             " + std::string(info.padding) + "\n";
  print(out);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
