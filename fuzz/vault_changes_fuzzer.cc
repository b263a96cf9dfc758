// Writer and reader agree: random adds (any bytes as name, chain profile and phrase), deletes
// and word reveals applied to a cheap vault under the fixed key and header. After every change
// that succeeds, the file it returned opens with the reader to exactly the records the vault
// holds; a change that fails leaves them as they were. An add whose name or chain profile is not
// UTF-8 never succeeds, and a valid one that fits the limits always does.
//
// The input is a list of operations, each a byte (its value modulo 3) and its arguments:
//   0 add:    three pieces, each a length byte and that many bytes: name, chain profile,
//             phrase (a phrase of length 0 stands for a valid 12-word phrase);
//   1 delete: a byte, the entry at that index modulo the count (a made-up id without entries);
//   2 reveal: two bytes, the entry's index as for delete and the word position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entries/entry_operations.h"
#include "entries/word_reveal.h"
#include "fuzz_support.h"
#include "platform/secret.h"
#include "text/utf8.h"
#include "vault/file_format.h"
#include "vault/open_vault.h"

using namespace tindlebox;

namespace {

constexpr std::size_t kMaxOperations = 24;
constexpr std::string_view kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  bool empty() const { return rest_.empty(); }
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view piece() {
    const std::size_t n = std::min<std::size_t>(byte(), rest_.size());
    const std::string_view out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return out;
  }

 private:
  std::string_view rest_;
};

// The text without White_Space at either end, found with the fuzz support's own table.
std::string_view trimmed(std::string_view text) {
  while (std::size_t n = fuzz::white_space_at(text, false)) text.remove_prefix(n);
  while (std::size_t n = fuzz::white_space_at(text, true)) text.remove_suffix(n);
  return text;
}

// The reader's view of a file the writer returned: it must open to the records held.
void check_file(const std::vector<std::uint8_t>& file, const OpenVault& vault) {
  Result<SealedFile> sealed = parse_vault_file(file);
  TB_FUZZ_CHECK(sealed.ok());
  TB_FUZZ_CHECK(sealed.value().header == vault.header);
  Result<VaultData> opened = open_payload(sealed.value(), fuzz::kDek);
  TB_FUZZ_CHECK(opened.ok());
  TB_FUZZ_CHECK(opened.value() == vault.records);
}

void add(OpenVault& vault, Input& in) {
  const std::string_view name = in.piece();
  const std::string_view chain = in.piece();
  std::string_view phrase = in.piece();
  if (phrase.empty()) phrase = kPhrase;
  const VaultData before = vault.records;
  Result<ChangedVault> changed = add_entry(vault, name, chain, bytes_of(phrase));

  const std::string_view bare_name = trimmed(name);
  const std::string_view bare_chain = trimmed(chain);
  const bool name_fits = is_valid_utf8(bare_name) && !bare_name.empty() &&
                         count_code_points(bare_name) <= kMaxNameCodePoints;
  const bool chain_fits =
      is_valid_utf8(bare_chain) && !bare_chain.empty() && bare_chain.size() <= kMaxChainIdBytes;
  if (!name_fits || !chain_fits) TB_FUZZ_CHECK(!changed.ok());
  if (name_fits && chain_fits && phrase == kPhrase) TB_FUZZ_CHECK(changed.ok());
  if (!changed.ok()) {
    TB_FUZZ_CHECK(
        fuzz::is_kind(changed.error(), {ErrorKind::InvalidInput, ErrorKind::InvalidMnemonic}));
    TB_FUZZ_CHECK(vault.records == before);
    return;
  }
  TB_FUZZ_CHECK(vault.records.entries.size() == before.entries.size() + 1);
  TB_FUZZ_CHECK(vault.records.entries.back().name == bare_name);
  TB_FUZZ_CHECK(vault.records.entries.back().chain_id == bare_chain);
  check_file(changed.value().file, vault);
}

// An entry's id by the input's index; a made-up one when there is none.
std::string id_at(const OpenVault& vault, std::uint8_t index) {
  const std::vector<Entry>& entries = vault.records.entries;
  if (entries.empty()) return std::string(32, '0');
  return entries[index % entries.size()].id;
}

void remove(OpenVault& vault, Input& in) {
  const std::string id = id_at(vault, in.byte());
  const VaultData before = vault.records;
  Result<ChangedVault> changed = delete_entry(vault, id);
  if (before.entries.empty()) {
    TB_FUZZ_CHECK(!changed.ok() && changed.error().kind() == ErrorKind::EntryNotFound);
    TB_FUZZ_CHECK(vault.records == before);
    return;
  }
  TB_FUZZ_CHECK(changed.ok());
  for (const Entry& entry : vault.records.entries) TB_FUZZ_CHECK(entry.id != id);
  check_file(changed.value().file, vault);
}

void reveal(const OpenVault& vault, Input& in) {
  const std::string id = id_at(vault, in.byte());
  const std::uint8_t position = in.byte();
  Result<SecretBytes> word = reveal_word(vault, id, position);
  if (vault.records.entries.empty()) {
    TB_FUZZ_CHECK(!word.ok() && word.error().kind() == ErrorKind::EntryNotFound);
    return;
  }
  std::size_t words = 0;
  for (const Entry& entry : vault.records.entries) {
    if (entry.id == id) words = entry.word_count;
  }
  TB_FUZZ_CHECK(word.ok() == (position < words));
  if (word.ok()) {
    const std::string_view text(reinterpret_cast<const char*>(word.value().data()),
                                word.value().size());
    TB_FUZZ_CHECK(!text.empty() && is_valid_utf8(text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::use_deterministic_random();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpenVault vault{VaultData{}, Key32(fuzz::kDek), fuzz::fixed_header()};
  Input in(data, size);
  for (std::size_t done = 0; done < kMaxOperations && !in.empty(); ++done) {
    switch (in.byte() % 3) {
      case 0:
        add(vault, in);
        break;
      case 1:
        remove(vault, in);
        break;
      default:
        reveal(vault, in);
        break;
    }
  }
  return 0;
}
