// The JSON form of VaultData. read_vault_json on its own, from the whole text and from the
// text cut into small pieces, against simdjson's DOM parser under the same record rules: the
// reader must accept whatever simdjson accepts, and whatever it accepts simdjson must accept
// once the deliberate differences (testing::without_deliberate_differences) are taken out, with
// the same records each time; what reads must survive a write-and-read round trip. The writer's
// side: an input that is UTF-8, stored as the texts of an entry, must also survive that round trip,
// whatever it needs escaped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "support/json_oracle/simdjson_vault_reader.h"
#include "support/split_json.h"
#include "text/utf8.h"
#include "vault/records_json.h"

using namespace tindlebox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (is_valid_utf8(text)) {
    VaultData vault;
    Entry entry;
    entry.id = text;
    entry.name = text;
    entry.phrase_ciphertext = text;
    vault.entries.push_back(entry);
    fuzz::check_json_round_trip(vault);
  }

  const std::span<const std::uint8_t> json(data, size);
  Result<VaultData> whole = read_vault_json(json);

  // The same text in pieces of a length the input picks (1 to 16 bytes), so every token is
  // cut somewhere: the reader must not care where one piece ends.
  const std::size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 16;
  testing::SplitJson split(json, piece);
  Result<VaultData> in_pieces = read_vault_json(split, static_cast<std::size_t>(-1));

  // simdjson's DOM parser under the same record rules.
  const std::optional<VaultData> simdjson = testing::read_vault_json_with_simdjson(json);

  TB_FUZZ_CHECK(whole.ok() == in_pieces.ok());
  TB_FUZZ_CHECK(whole.ok() || !simdjson.has_value());
  if (!whole.ok()) {
    TB_FUZZ_CHECK(whole.error().kind() == ErrorKind::InvalidFormat);
    TB_FUZZ_CHECK(in_pieces.error().kind() == ErrorKind::InvalidFormat);
    return 0;
  }
  TB_FUZZ_CHECK(whole.value() == in_pieces.value());
  if (simdjson.has_value()) TB_FUZZ_CHECK(whole.value() == *simdjson);
  const std::optional<VaultData> oracle = testing::read_vault_json_as_the_reader_should(json);
  TB_FUZZ_CHECK(oracle.has_value() && whole.value() == *oracle);

  // The reader leaves schema and entry count to the payload rules; the round trip holds for any.
  fuzz::check_json_round_trip(whole.value());
  return 0;
}
