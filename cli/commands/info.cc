// Reads only the plaintext header (through the library's reader): nothing is asked and
// nothing decrypted. The padding bucket follows from the file size, which is the bucket plus
// the 208 bytes of header, payload nonce, length and tag.
#include <array>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/output.h"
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
  return "keine feste Stufe (" + std::to_string(payload) + " Bytes Nutzlast)";
}

// The library's security information describes the factors and the padding in English (its
// document is read by the app, too); shown here in German, an unknown text as it is.
std::string_view german(std::string_view library_text) {
  if (library_text == "Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256") {
    return "Masterpasswort und 256-Bit-Recovery-Key, verbunden mit HKDF-SHA-256 (mit "
           "Längenangaben)";
  }
  if (library_text == "Authenticated fixed-size buckets") {
    return "authentifizierte Stufen fester Grösse";
  }
  return library_text;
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

  std::string out;
  out += "Vault-ID:            " + vault_id + "\n";
  out += "Dateigrösse:         " + std::to_string(file.size()) + " Bytes\n";
  out += "Padding-Stufe:       " + bucket_text(file.size()) + "\n";
  out += "Formatversion:       " + std::to_string(info.format_version) + "\n";
  out += "Verschlüsselung:     " + std::string(info.cipher) + "\n";
  out += "Schlüsselableitung:  " + std::string(info.kdf) + ", " +
         std::to_string(info.kdf_params.memory_kib) + " KiB, " +
         std::to_string(info.kdf_params.iterations) + " Durchläufe, Parallelität " +
         std::to_string(info.kdf_params.parallelism) + "\n";
  out += "Faktoren:            " + std::string(german(info.factor_model)) + "\n";
  out += "Padding:             " + std::string(german(info.padding)) + "\n";
  print(out);
  return kExitSuccess;
}

}  // namespace tindlebox::cli
