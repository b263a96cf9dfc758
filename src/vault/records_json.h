// The JSON form of VaultData and Entry: the exact bytes the writer produces (member order,
// escapes, no white space) and the acceptance rules of the reader (members in any order, each
// exactly once, unknown members skipped, exact integer widths, the array form of a record).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"
#include "text/json_writer.h"
#include "vault/json_reader.h"
#include "vault/records.h"

namespace tindlebox {

// Member names of an entry in declaration order, shared by writer and reader.
inline constexpr std::array<std::string_view, 9> kEntryMembers = {"id",
                                                                  "name",
                                                                  "chain_id",
                                                                  "word_count",
                                                                  "language",
                                                                  "created_at",
                                                                  "last_verified_at",
                                                                  "phrase_nonce",
                                                                  "phrase_ciphertext"};

// The members of EntryListing, in declaration order: all of an entry that the summary shows,
// and the start of its record in the payload.
template <class Out>
void write_entry_listing(json::ObjectWriter<Out>& object, const EntryListing& entry) {
  object.text_member(kEntryMembers[0], entry.id);
  object.text_member(kEntryMembers[1], entry.name);
  object.text_member(kEntryMembers[2], entry.chain_id);
  object.number_member(kEntryMembers[3], entry.word_count);
  object.text_member(kEntryMembers[4], entry.language);
  object.number_member(kEntryMembers[5], entry.created_at);
  object.number_member(kEntryMembers[6], entry.last_verified_at);
}

// Appends the JSON text of `vault` to `out`. Internal if memory runs out.
Result<void> write_vault_json(const VaultData& vault, SecretBytes& out);

// The exact length in bytes of the JSON text of `vault`, found without writing it.
std::size_t vault_json_size(const VaultData& vault);

// Writes the JSON text of `vault` into `out`, which must be exactly vault_json_size(vault)
// bytes long: the sealing lays the text straight into the file buffer this way.
void write_vault_json_into(const VaultData& vault, std::span<std::uint8_t> out);

// Reads VaultData from the JSON text `json`. A text that is not a valid record is
// InvalidFormat; running out of memory is Internal. No partial record is returned.
Result<VaultData> read_vault_json(std::span<const std::uint8_t> json);

// The same for a text that arrives in pieces. A record with more than `max_entries` entries
// ends the read with InvalidFormat as soon as the first entry too many begins, so a hostile
// payload cannot make it build more. With a `sink`, the entries go to it one by one instead of
// into the result; when the read then fails, the sink has seen entries of a text that is no
// valid record.
Result<VaultData> read_vault_json(JsonPieces& pieces, std::size_t max_entries,
                                  const EntrySink* sink = nullptr);

}  // namespace tindlebox
