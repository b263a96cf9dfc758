// The vault's records: the secret payload (VaultData with its entries), the public header
// (VaultHeader with its KdfParams) and the range check of the cost parameters. Their JSON form
// is in records_json.h; the header's byte layout is in file_format.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tindlebox {

struct KdfParams {
  std::uint32_t memory_kib = 0;
  std::uint32_t iterations = 0;
  std::uint32_t parallelism = 0;
  bool operator==(const KdfParams&) const = default;
};

// The cost every new vault is created with: 128 MiB, 4 passes, 2 lanes.
inline constexpr KdfParams kCreationKdfParams{131072, 4, 2};

// Success exactly when memory is 8192..1048576 KiB, iterations 1..10 and parallelism 1..8;
// InvalidFormat otherwise.
Result<void> check_kdf_params(const KdfParams& params);

struct VaultHeader {
  std::array<std::uint8_t, 32> hkdf_salt{};
  std::array<std::uint8_t, 16> vault_id{};
  std::array<std::uint8_t, 16> kdf_salt{};
  std::array<std::uint8_t, 48> wrapped_dek{};
  std::array<std::uint8_t, 24> wrap_nonce{};
  KdfParams kdf_params{};
  std::uint16_t reserved = 0;
  bool operator==(const VaultHeader&) const = default;
};

// The members of an entry that say nothing of its sealed phrase: all of an entry that a summary
// shows, and the start of its record in the payload.
struct EntryListing {
  std::string id;
  std::string name;
  std::string chain_id;
  std::uint8_t word_count = 0;
  std::string language;
  std::uint64_t created_at = 0;
  std::uint64_t last_verified_at = 0;
  bool operator==(const EntryListing&) const = default;
};

struct Entry : EntryListing {
  std::string phrase_nonce;
  std::string phrase_ciphertext;
  bool operator==(const Entry&) const = default;
};

struct VaultData {
  std::uint16_t schema = 1;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::vector<Entry> entries;
  bool operator==(const VaultData&) const = default;
};

// Takes each entry of a payload as it is read, for a reader that keeps only part of it: the
// entries then never stand all together in memory.
using EntrySink = std::function<void(Entry&&)>;

// The one rule for every text a record stores: UTF-8 of Unicode scalar values only (no
// surrogates, no overlong forms, nothing above U+10FFFF). The add applies it to name and chain
// profile before anything is sealed, and the payload reader to every text it keeps, so nothing
// the library writes is refused when it is read back.
bool is_storable_text(std::string_view text);

// Most entries a payload may hold; a payload with more does not open.
inline constexpr std::size_t kMaxEntries = 100000;
// The fewest bytes an entry takes in the payload's JSON: ["","","",1,"",0,0,"",""].
inline constexpr std::size_t kLeastEntryJsonBytes = 27;

}  // namespace tindlebox
