// The vault JSON record rules over simdjson's DOM parser: the oracle for the library's own
// piecewise reader, which must accept the same texts and read the same records, but for the
// deliberate differences listed at without_deliberate_differences.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vault/records.h"

namespace tindlebox::testing {

// The records of `json`, or nothing when simdjson or the record rules refuse it.
std::optional<VaultData> read_vault_json_with_simdjson(std::span<const std::uint8_t> json);

// The texts the library's reader accepts and simdjson refuses, on purpose: a member the records
// do not know is skipped whatever its value, as long as the value is JSON, so the reader takes
// there what simdjson's DOM cannot hold:
//   1. an escaped surrogate without its partner ("\ud83d", "\ude00\ud83d");
//   2. an integer outside -2^63 ... 2^64 - 1;
//   3. a number with a fraction or an exponent that simdjson refuses (one that rounds to
//      infinity, "1e400"; at the extremes its slower path has verdicts of its own).
// The same text with each of these made acceptable to simdjson: 1 as "\ufffd", 2 and 3 as 0;
// any other byte stays. For a text the reader accepted these stood only in skipped values, so
// simdjson must then accept the result and read the same records from it.
std::string without_deliberate_differences(std::span<const std::uint8_t> json);

// read_vault_json_with_simdjson on the text without the deliberate differences.
std::optional<VaultData> read_vault_json_as_the_reader_should(std::span<const std::uint8_t> json);

}  // namespace tindlebox::testing
