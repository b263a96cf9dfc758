// Cost of revealing one word of a stored 24-word phrase (English and Japanese): the phrase's
// seal opened, the word cut out, everything wiped. Both cost about the same at every position.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "entries/entry_operations.h"
#include "entries/word_reveal.h"
#include "support/mnemonic_fixtures.h"
#include "support/vault_fixtures.h"

namespace tindlebox {
namespace {

void BM_RevealWord(benchmark::State& state) {
  const char* language = state.range(0) == 0 ? "English" : "Japanese";
  std::vector<std::uint8_t> entropy(32);
  for (std::size_t i = 0; i < entropy.size(); ++i)
    entropy[i] = static_cast<std::uint8_t>(i * 53 + 7);
  const std::string phrase = testing::mnemonic_from_entropy(entropy, language);
  OpenVault v = testing::make_open_vault(testing::empty_vault_data());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(phrase.data()),
                                            phrase.size());
  if (!add_entry(v, "Wallet", "bitcoin", bytes).ok()) std::abort();
  const std::string id = v.records.entries.back().id;
  const auto position = static_cast<std::uint32_t>(state.range(1));
  for (auto _ : state) {
    Result<SecretBytes> word = reveal_word(v, id, position);
    if (!word.ok()) std::abort();
    benchmark::DoNotOptimize(word);
  }
  state.SetLabel(language);
}
BENCHMARK(BM_RevealWord)->ArgsProduct({{0, 1}, {0, 23}});

}  // namespace
}  // namespace tindlebox
