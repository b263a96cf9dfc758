// Argon2id at the creation cost (128 MiB, 4 passes, 2 lanes) in this library's implementation,
// on all the threads it takes and on one, beside libsodium's crypto_pwhash (one lane, the most
// it can do) and the reference libargon2 on one and on two threads; then derive_kek and
// creating and unlocking a vault at that cost, where everything but Argon2id should vanish.
// Wall-clock times: the threaded runs are the point.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "creation_cost_inputs.h"
#include "crypto/argon2id.h"
#include "recovery/recovery_key.h"
#include "support/argon2_oracle/argon2_oracle.h"
#include "vault/key_derivation.h"
#include "vault/lifecycle.h"
#include "vault/records.h"

namespace tindlebox {
namespace {

using bench::kCost;
using bench::kPassword;
using bench::kPasswordText;
using bench::kSalt;

void ours(benchmark::State& state, std::uint32_t max_threads,
          argon2::Flavour flavour = argon2::Flavour::automatic) {
  std::array<std::uint8_t, 32> tag{};
  argon2::Options options;
  options.max_threads = max_threads;
  options.flavour = flavour;
  for (auto _ : state) {
    if (argon2::hash(tag, {kPassword, kSalt}, kCost, options) != argon2::Status::ok) {
      state.SkipWithError("argon2::hash failed");
    }
    benchmark::DoNotOptimize(tag);
  }
}

void libsodium_one_lane(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init failed");
  std::array<std::uint8_t, 32> tag{};
  static_assert(kSalt.size() == crypto_pwhash_SALTBYTES);
  for (auto _ : state) {
    if (crypto_pwhash(tag.data(), tag.size(), kPasswordText.data(), kPasswordText.size(),
                      kSalt.data(), kCost.iterations, std::size_t{kCost.memory_kib} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
      state.SkipWithError("crypto_pwhash failed");
    }
    benchmark::DoNotOptimize(tag);
  }
}

void libargon2(benchmark::State& state, std::uint32_t threads) {
  std::array<std::uint8_t, 32> tag{};
  for (auto _ : state) {
    if (testing::reference_argon2id(
            tag,
            {kPassword, kSalt, {}, {}, kCost.iterations, kCost.memory_kib, kCost.lanes, threads}) !=
        0) {
      state.SkipWithError("libargon2 failed");
    }
    benchmark::DoNotOptimize(tag);
  }
}

VaultHeader creation_header() {
  VaultHeader h;
  std::iota(h.hkdf_salt.begin(), h.hkdf_salt.end(), 0x40);
  std::iota(h.kdf_salt.begin(), h.kdf_salt.end(), 0x80);
  h.kdf_params = kCreationKdfParams;
  return h;
}

void BM_DeriveKek(benchmark::State& state) {
  const VaultHeader header = creation_header();
  const RecoveryKey recovery;
  for (auto _ : state) {
    auto kek = derive_kek(kPassword, recovery, header);
    if (!kek.ok()) state.SkipWithError("derive_kek failed");
    benchmark::DoNotOptimize(kek);
  }
}

std::string recovery_key_text() {
  auto text = generate_recovery_key();
  return text.ok() ? std::string(text.value().view()) : std::string();
}

void BM_CreateVault(benchmark::State& state) {
  const std::string key = recovery_key_text();
  for (auto _ : state) {
    auto created = create_vault(kPassword, key);
    if (!created.ok()) state.SkipWithError("create_vault failed");
    benchmark::DoNotOptimize(created);
  }
}

void BM_UnlockVault(benchmark::State& state) {
  const std::string key = recovery_key_text();
  auto created = create_vault(kPassword, key);
  if (!created.ok()) {
    state.SkipWithError("create_vault failed");
    return;
  }
  for (auto _ : state) {
    auto unlocked = unlock_vault(kPassword, key, created.value().file);
    if (!unlocked.ok()) state.SkipWithError("unlock_vault failed");
    benchmark::DoNotOptimize(unlocked);
  }
}

// A fraction of a second per iteration. The names carry no settings: minimum time,
// repetitions and interleaving are left to the command line, e.g. --benchmark_min_time=3
// --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true, so that a drift of the
// machine hits all alike. The Time column is wall-clock time; CPU is the calling thread's, and
// since the iteration count follows it, libargon2_2_threads (whose calling thread only waits)
// runs more iterations than the others.
[[maybe_unused]] const bool kRegistered = [] {
  auto configure = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
  configure(benchmark::RegisterBenchmark("Argon2idCreationCost/ours",
                                         [](benchmark::State& s) { ours(s, 0); }));
  configure(benchmark::RegisterBenchmark("Argon2idCreationCost/ours_one_thread",
                                         [](benchmark::State& s) { ours(s, 1); }));
  // Each flavour this CPU runs, on one thread: SSSE3 follows the same two-word plan on 128-bit
  // vectors as the recovery page's SIMD128, so it is the native twin of the page's G.
  for (const argon2::Flavour flavour : argon2::kFlavours) {
    if (!argon2::flavour_runs_here(flavour)) continue;
    const std::string name =
        std::string("Argon2idCreationCost/one_thread_") + argon2::flavour_name(flavour);
    configure(
        benchmark::RegisterBenchmark(name.c_str(),  // the name is copied
                                     [flavour](benchmark::State& s) { ours(s, 1, flavour); }));
  }
  configure(
      benchmark::RegisterBenchmark("Argon2idCreationCost/libsodium_one_lane", libsodium_one_lane));
  configure(benchmark::RegisterBenchmark("Argon2idCreationCost/libargon2_1_thread",
                                         [](benchmark::State& s) { libargon2(s, 1); }));
  configure(benchmark::RegisterBenchmark("Argon2idCreationCost/libargon2_2_threads",
                                         [](benchmark::State& s) { libargon2(s, 2); }));
  configure(benchmark::RegisterBenchmark("BM_DeriveKek", BM_DeriveKek));
  configure(benchmark::RegisterBenchmark("BM_CreateVault", BM_CreateVault));
  configure(benchmark::RegisterBenchmark("BM_UnlockVault", BM_UnlockVault));
  return true;
}();

}  // namespace
}  // namespace tindlebox
