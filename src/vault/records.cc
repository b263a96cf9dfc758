// The accepted ranges of the Argon2id cost parameters stored in a vault header, and the rule
// every stored text follows.
#include "vault/records.h"

#include "text/utf8.h"

namespace tindlebox {
namespace {

constexpr std::uint32_t kMinMemoryKib = 8192;
constexpr std::uint32_t kMaxMemoryKib = 1048576;
constexpr std::uint32_t kMinIterations = 1;
constexpr std::uint32_t kMaxIterations = 10;
constexpr std::uint32_t kMinParallelism = 1;
constexpr std::uint32_t kMaxParallelism = 8;

bool within(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

}  // namespace

Result<void> check_kdf_params(const KdfParams& params) {
  if (!within(params.memory_kib, kMinMemoryKib, kMaxMemoryKib) ||
      !within(params.iterations, kMinIterations, kMaxIterations) ||
      !within(params.parallelism, kMinParallelism, kMaxParallelism)) {
    return CoreError::InvalidFormat();
  }
  return {};
}

bool is_storable_text(std::string_view text) { return is_valid_utf8(text); }

}  // namespace tindlebox
