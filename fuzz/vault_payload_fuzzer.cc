// The input as the JSON text of a payload: 8-byte length and input, sealed under the fixed key
// and header, so every input authenticates and reaches the JSON reader and the payload rules
// through open_payload. The outcome must agree with reading the text directly and applying the
// rules (schema 1, at most 100000 entries); an opened vault re-sealed by seal_vault must give
// a file with the same header that opens to the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "platform/secret.h"
#include "vault/file_format.h"
#include "vault/open_vault.h"
#include "vault/records_json.h"

using namespace tindlebox;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::use_deterministic_random();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const VaultHeader header = fuzz::fixed_header();
  const std::vector<std::uint8_t> file =
      fuzz::sealed_file(header, fuzz::payload_of(std::span<const std::uint8_t>(data, size)));
  Result<SealedFile> sealed = parse_vault_file(file);
  TB_FUZZ_CHECK(sealed.ok());
  TB_FUZZ_CHECK(sealed.value().header == header);
  Result<VaultData> opened = open_payload(sealed.value(), fuzz::kDek);

  Result<VaultData> direct = read_vault_json(std::span<const std::uint8_t>(data, size));
  const bool follows_rules =
      direct.ok() && direct.value().schema == 1 && direct.value().entries.size() <= kMaxEntries;
  TB_FUZZ_CHECK(opened.ok() == follows_rules);
  if (!opened.ok()) {
    TB_FUZZ_CHECK(opened.error().kind() == ErrorKind::InvalidFormat);
    return 0;
  }
  TB_FUZZ_CHECK(opened.value() == direct.value());
  fuzz::check_opened_vault(opened.value());

  OpenVault open_vault;
  open_vault.records = opened.value();
  open_vault.dek = Key32(fuzz::kDek);
  open_vault.header = header;
  Result<std::vector<std::uint8_t>> resealed = seal_vault(open_vault);
  TB_FUZZ_CHECK(resealed.ok());
  const std::vector<std::uint8_t>& bytes = resealed.value();
  TB_FUZZ_CHECK(std::any_of(kPaddingBuckets.begin(), kPaddingBuckets.end(),
                            [&](std::size_t b) { return bytes.size() == b + kMinFileBytes; }));
  TB_FUZZ_CHECK(std::equal(file.begin(), file.begin() + kHeaderBytes, bytes.begin()));
  Result<SealedFile> reparsed = parse_vault_file(bytes);
  TB_FUZZ_CHECK(reparsed.ok());
  Result<VaultData> reopened = open_payload(reparsed.value(), fuzz::kDek);
  TB_FUZZ_CHECK(reopened.ok());
  TB_FUZZ_CHECK(reopened.value() == opened.value());
  return 0;
}
