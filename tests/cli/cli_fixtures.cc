#include "cli/cli_fixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "entries/entry_operations.h"
#include "native/summary.h"
#include "recovery/recovery_key.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

namespace tindlebox::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tb_cli_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

CheapVault make_cheap_vault(const TempDir& dir,
                            const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::function<void(OpenVault&)>& change) {
  const auto password =
      std::span(reinterpret_cast<const std::uint8_t*>(kPassword.data()), kPassword.size());
  Result<SecretText> key = generate_recovery_key();
  if (!key.ok()) throw std::runtime_error("generate_recovery_key");
  Result<CreatedVault> created = create_vault(password, key.value().view(), kCheapKdfParams);
  if (!created.ok()) throw std::runtime_error("create_vault");
  OpenVault& open_vault = created.value().open_vault;
  std::vector<std::uint8_t> file = created.value().file;
  CheapVault out;
  for (const auto& [name, phrase] : entries) {
    Result<ChangedVault> added =
        add_entry(open_vault, name, "bitcoin",
                  std::span(reinterpret_cast<const std::uint8_t*>(phrase.data()), phrase.size()));
    if (!added.ok()) throw std::runtime_error("add_entry " + error_message(added.error()));
    file = std::move(added).value().file;
    out.ids.push_back(open_vault.records.entries.back().id);
  }
  if (change) {
    change(open_vault);
    Result<std::vector<std::uint8_t>> sealed = seal_vault(open_vault);
    if (!sealed.ok()) throw std::runtime_error("seal_vault");
    file = std::move(sealed).value();
  }
  out.vault = dir.file("vault.tbx");
  out.password = dir.file("password.txt");
  out.recovery_key = dir.file("recovery-key.txt");
  out.device_key = dir.file("device.key");
  out.recovery_key_text = std::string(key.value().view());
  write_bytes(out.vault, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  write_bytes(out.password, std::string(kPassword) + "\n");
  write_bytes(out.recovery_key, out.recovery_key_text + "\n");
  write_bytes(out.device_key,
              std::string_view(reinterpret_cast<const char*>(open_vault.dek.data()), 32));
  return out;
}

}  // namespace tindlebox::testing
