// Cost of adding and deleting one entry in vaults of 10, 1000 and 90000 entries, beside the
// seal of the same vault without a change: an entry change is one small edit of the list and
// then a re-seal of the whole vault, so the seal should be nearly all of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <span>
#include <string_view>

#include "entries/entry_operations.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"

namespace {

using tindlebox::OpenVault;

constexpr std::string_view kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

OpenVault vault_of(std::size_t entries) {
  OpenVault v = tindlebox::testing::make_open_vault(tindlebox::testing::empty_vault_data());
  v.records.entries.reserve(entries + 1);
  for (std::size_t i = 0; i < entries; ++i) {
    v.records.entries.push_back(tindlebox::testing::make_test_entry(i));
  }
  return v;
}

void report_file(benchmark::State& state, std::size_t file_bytes) {
  state.counters["file_MiB"] = static_cast<double>(file_bytes) / (1024.0 * 1024.0);
}

void BM_SealVault(benchmark::State& state) {
  const OpenVault v = vault_of(static_cast<std::size_t>(state.range(0)));
  std::size_t file_bytes = 0;
  for (auto _ : state) {
    auto file = tindlebox::seal_vault(v);
    if (!file.ok()) std::abort();
    file_bytes = file.value().size();
    benchmark::DoNotOptimize(file);
  }
  report_file(state, file_bytes);
}

void BM_AddEntry(benchmark::State& state) {
  OpenVault v = vault_of(static_cast<std::size_t>(state.range(0)));
  const std::span<const std::uint8_t> phrase(reinterpret_cast<const std::uint8_t*>(kPhrase.data()),
                                             kPhrase.size());
  std::size_t file_bytes = 0;
  for (auto _ : state) {
    auto file = tindlebox::add_entry(v, "Wallet", "bitcoin", phrase);
    if (!file.ok()) std::abort();
    file_bytes = file.value().file.size();
    benchmark::DoNotOptimize(file);
    state.PauseTiming();
    v.records.entries.pop_back();
    state.ResumeTiming();
  }
  report_file(state, file_bytes);
}

void BM_DeleteEntry(benchmark::State& state) {
  OpenVault v = vault_of(static_cast<std::size_t>(state.range(0)));
  const std::size_t middle = v.records.entries.size() / 2;
  const tindlebox::Entry victim = v.records.entries[middle];
  std::size_t file_bytes = 0;
  for (auto _ : state) {
    auto file = tindlebox::delete_entry(v, victim.id);
    if (!file.ok()) std::abort();
    file_bytes = file.value().file.size();
    benchmark::DoNotOptimize(file);
    state.PauseTiming();
    v.records.entries.insert(v.records.entries.begin() + static_cast<std::ptrdiff_t>(middle),
                             victim);
    state.ResumeTiming();
  }
  report_file(state, file_bytes);
}

BENCHMARK(BM_SealVault)->Arg(10)->Arg(1000)->Arg(90000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEntry)->Arg(10)->Arg(1000)->Arg(90000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEntry)->Arg(10)->Arg(1000)->Arg(90000)->Unit(benchmark::kMillisecond);

}  // namespace
