// The library's JSON documents read back into plain records for display: the vault summary,
// the security information and the validation result. None of them holds a secret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::cli {

struct EntrySummary {
  std::string id;
  std::string name;
  std::string chain_id;
  std::uint64_t word_count = 0;
  std::string language;
  std::uint64_t created_at = 0;
  std::uint64_t last_verified_at = 0;
};

struct VaultSummary {
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::vector<EntrySummary> entries;
};

struct SecurityInfo {
  std::uint64_t format_version = 0;
  std::string cipher;
  std::string kdf;
  std::uint64_t memory_kib = 0;
  std::uint64_t iterations = 0;
  std::uint64_t parallelism = 0;
  std::string factor_model;
  std::string padding;
};

struct Validation {
  bool valid = false;
  std::uint64_t word_count = 0;
  std::string language;
  std::string message;
};

// Each throws a Failure with the library's "Interner Fehler" if the document does not have the
// shape the library writes.
VaultSummary read_summary(std::string_view json);
SecurityInfo read_security_info(std::string_view json);
Validation read_validation(std::string_view json);

}  // namespace tindlebox::cli
