// Vault files for the command line tests, made with the library directly at the cheap Argon2id
// cost (the header carries the cost and unlocking honours it), with their secrets in files
// beside them, in a temporary directory removed after the test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vault/open_vault.h"

namespace tindlebox::testing {

inline constexpr std::string_view kPassword = "korrekt pferd batterie";
inline constexpr std::string_view kEnglish12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";
// The first Japanese vector of bip32JP (ideographic spaces), 12 words.
inline constexpr std::string_view kJapanese12 =
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93\xe3\x80\x80"
    "\xe3\x81\x82\xe3\x81\x8a\xe3\x81\x9e\xe3\x82\x89";
// A second English phrase (a BIP39 test vector), for an entry that is not a duplicate.
inline constexpr std::string_view kOtherEnglish12 =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Names of the files in the directory, sorted.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

struct CheapVault {
  std::string vault;         // the vault file
  std::string password;      // its master password, one line
  std::string recovery_key;  // its recovery key text, one line
  std::string device_key;    // its 32-byte data key
  std::string recovery_key_text;
  std::vector<std::string> ids;  // of the entries, in order
};

// A vault in `dir` holding one entry per (name, phrase), all with chain profile "bitcoin";
// with `change`, the open vault is changed by it before the file is sealed (damage that the
// library's own add never makes).
CheapVault make_cheap_vault(const TempDir& dir,
                            const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::function<void(OpenVault&)>& change = {});

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, std::string_view bytes);

}  // namespace tindlebox::testing
