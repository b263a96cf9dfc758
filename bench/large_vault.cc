// Writes a vault file of many entries for the recovery page's list benchmark: created through
// the library's own creation road at the fixtures' cheap Argon2id cost, with the fixtures'
// entries (their sealed phrases open under no key), so that only showing the list is measured.
// Prints the new vault's recovery key text.
//   tb_large_vault OUT PASSWORD COUNT
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "base/core_error.h"
#include "recovery/recovery_key.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tb_large_vault OUT PASSWORD COUNT\n");
    return 2;
  }
  const std::string_view password = argv[2];
  const std::size_t count = std::strtoul(argv[3], nullptr, 10);
  const auto key = tindlebox::generate_recovery_key();
  if (!key.ok()) return 1;
  auto created = tindlebox::create_vault(
      {reinterpret_cast<const std::uint8_t*>(password.data()), password.size()}, key.value().view(),
      tindlebox::testing::kCheapKdfParams);
  if (!created.ok()) {
    std::fprintf(stderr, "create_vault: %s\n", tindlebox::error_message(created.error()).c_str());
    return 1;
  }
  tindlebox::OpenVault& vault = created.value().open_vault;
  vault.records.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    vault.records.entries.push_back(tindlebox::testing::make_test_entry(i, 60));
  }
  const auto file = tindlebox::seal_vault(vault);
  if (!file.ok()) {
    std::fprintf(stderr, "seal_vault: %s\n", tindlebox::error_message(file.error()).c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr ||
      std::fwrite(file.value().data(), 1, file.value().size(), out) != file.value().size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%.*s\n", static_cast<int>(key.value().view().size()), key.value().view().data());
  return 0;
}
