// Reads only the plaintext header (through the library's reader) and the file's size: nothing
// is asked, decrypted or read of the payload. The padding bucket follows from the file size, which
// is the bucket plus the framing: header, payload nonce, length and tag (the format's smallest
// file).
#include <array>
#include <string>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/texts.h"
#include "cli/vault_file.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"
#include "vault/file_format.h"

namespace tindlebox::cli {
namespace {

// "64 KiB", "16 MiB": the buckets are powers of two from 64 KiB up.
std::string bucket_text(std::size_t file_size) {
  const std::size_t payload = file_size - kMinFileBytes;
  for (const std::size_t bucket : kPaddingBuckets) {
    if (bucket != payload) continue;
    return bucket >= 1048576 ? std::to_string(bucket / 1048576) + " MiB"
                             : std::to_string(bucket / 1024) + " KiB";
  }
  return text::no_bucket(payload);
}

}  // namespace

int run_info(const Arguments& parsed) {
  Console console;
  const VaultStart start = read_vault_start(parsed.positional(0), console);
  const std::string vault_id = start.header.vault_id.text();
  const SecurityInfo& info = start.header.security;
  const std::size_t file_size = static_cast<std::size_t>(start.file_size);
  if (parsed.flag("json")) {
    print(info_json(vault_id, file_size, info));
    return kExitSuccess;
  }

  print_text(
      text::info({vault_id, file_size, bucket_text(file_size), info.format_version, info.cipher,
                  info.kdf, info.kdf_params.memory_kib, info.kdf_params.iterations,
                  info.kdf_params.parallelism, info.factor_model, info.padding}));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
