// Sealing and opening vaults that fill each of the six buckets to about 90 %, each beside the
// bare cost of the same work: for a seal (BM_BareSeal), random bytes for the padding the vault
// has and one in-place XChaCha20-Poly1305 encryption of the bucket in a fresh buffer; for an
// opening (BM_RawOpen), one decryption into a fresh buffer and a simdjson DOM parse with a fresh
// parser, without building records. BM_SealPeakMemory and BM_OpenPeakMemory measure the memory
// one 64 MiB seal or opening adds at its peak, as heap bytes (this executable counts its
// allocations) and as resident memory (VmHWM after resetting it through /proc/self/clear_refs),
// over the bucket.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <sodium.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "platform/random.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/records_json.h"

// ---- Heap accounting: live bytes and their peak ----

namespace {
// Only while a memory benchmark runs, so the timing benchmarks pay nothing for the accounting.
// Live bytes are counted from the start of that window: a block freed in it that was allocated
// before lowers them, as it lowers the process's heap.
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void* counted_allocate(std::size_t size) noexcept {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr || !g_counting.load(std::memory_order_relaxed)) return p;
  const auto usable = static_cast<std::int64_t>(malloc_usable_size(p));
  const std::int64_t live = g_live.fetch_add(usable) + usable;
  std::int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void counted_free(void* p) noexcept {
  if (p == nullptr) return;
  if (g_counting.load(std::memory_order_relaxed)) {
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  }
  std::free(p);
}

void* allocate_or_throw(std::size_t size) {
  if (void* p = counted_allocate(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocate(size);
}
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using tindlebox::kPaddingBuckets;
using tindlebox::OpenVault;

constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kNonceBytes = 24;

// A vault whose JSON fills about 90% of `bucket` with entries of about 700 bytes (at most the
// 100000 entries a payload may hold, so the largest vault still opens).
OpenVault vault_for_bucket(std::size_t bucket) {
  OpenVault v = tindlebox::testing::make_open_vault(tindlebox::testing::vault_data_filling(bucket));
  const std::size_t count = v.records.entries.size();
  const std::size_t json = tindlebox::vault_json_size(v.records);
  if (json + 8 > bucket || (bucket > kPaddingBuckets[0] && json + 8 <= bucket / 4) ||
      count > tindlebox::kMaxEntries) {
    std::fprintf(stderr, "vault of %zu entries (%zu JSON bytes) misses the bucket %zu\n", count,
                 json, bucket);
    std::abort();
  }
  return v;
}

const OpenVault& cached_vault(std::size_t bucket) {
  static std::map<std::size_t, OpenVault> vaults;
  auto it = vaults.find(bucket);
  if (it == vaults.end()) it = vaults.emplace(bucket, vault_for_bucket(bucket)).first;
  return it->second;
}

std::vector<std::uint8_t> seal_or_die(const OpenVault& v) {
  auto file = tindlebox::seal_vault(v);
  if (!file.ok()) std::abort();
  return std::move(file).value();
}

void set_bytes(benchmark::State& state, std::size_t bucket) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bucket));
}

void BM_SealVault(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const OpenVault& v = cached_vault(bucket);
  for (auto _ : state) {
    auto file = seal_or_die(v);
    benchmark::DoNotOptimize(file.data());
  }
  set_bytes(state, bucket);
}

// The least a seal of this vault can cost: the OS random source over the padding the vault's
// payload actually has, then one in-place XChaCha20-Poly1305 encryption of the whole bucket in
// a fresh buffer of the file's size.
void BM_BareSeal(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const std::size_t padding = bucket - 8 - tindlebox::vault_json_size(cached_vault(bucket).records);
  std::uint8_t key[32];
  std::uint8_t nonce[kNonceBytes];
  std::uint8_t ad[160] = {};
  randombytes_buf(key, sizeof key);
  randombytes_buf(nonce, sizeof nonce);
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[192 + bucket + kTagBytes]);
    std::uint8_t* out = file.get() + 192;
    if (!tindlebox::fill_random(std::span<std::uint8_t>(out + bucket - padding, padding)).ok()) {
      std::abort();
    }
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out, &written, out, bucket, ad, sizeof ad, nullptr,
                                               nonce, key);
    benchmark::DoNotOptimize(file.get());
  }
  set_bytes(state, bucket);
}

void BM_OpenPayload(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const OpenVault& v = cached_vault(bucket);
  const std::vector<std::uint8_t> file = seal_or_die(v);
  for (auto _ : state) {
    auto sealed = tindlebox::parse_vault_file(file);
    if (!sealed.ok()) std::abort();
    auto vault = tindlebox::open_payload(sealed.value(), v.dek.span());
    if (!vault.ok()) std::abort();
    benchmark::DoNotOptimize(vault.value().entries.data());
  }
  set_bytes(state, bucket);
}

void BM_RawOpen(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const OpenVault& v = cached_vault(bucket);
  const std::vector<std::uint8_t> file = seal_or_die(v);
  const std::size_t plaintext_length = file.size() - 192 - kTagBytes;
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> plain(
        new std::uint8_t[plaintext_length + simdjson::SIMDJSON_PADDING]);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.get(), &written, nullptr, file.data() + 192, file.size() - 192, file.data(), 160,
            file.data() + 160, v.dek.data()) != 0) {
      std::abort();
    }
    std::uint64_t n = 0;
    std::memcpy(&n, plain.get(), 8);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(plain.get() + 8, n, false).get(root) != simdjson::SUCCESS) std::abort();
    benchmark::DoNotOptimize(root);
  }
  set_bytes(state, bucket);
}

// ---- Peak memory of one seal ----

std::size_t status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t len = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, len, field) == 0) return std::strtoull(line.c_str() + len + 1, nullptr, 10);
  }
  return 0;
}

bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

template <class Operation>
void measure_peak(benchmark::State& state, std::size_t bucket, Operation operation) {
  double heap_ratio = 0;
  double rss_ratio = -1;
  for (auto _ : state) {
    malloc_trim(0);
    const bool rss_reset = reset_peak_rss();
    const std::size_t rss_before = status_kib("VmRSS:");
    g_live.store(0);
    g_peak.store(0);
    g_counting.store(true);
    operation();
    g_counting.store(false);
    const std::size_t hwm = status_kib("VmHWM:");
    heap_ratio = static_cast<double>(g_peak.load()) / static_cast<double>(bucket);
    if (rss_reset) {
      rss_ratio = static_cast<double>(hwm - rss_before) * 1024.0 / static_cast<double>(bucket);
    }
  }
  state.counters["peak_heap_per_bucket"] = heap_ratio;
  state.counters["peak_rss_per_bucket"] = rss_ratio;
}

void BM_SealPeakMemory(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const OpenVault& v = cached_vault(bucket);
  measure_peak(state, bucket, [&v] {
    auto file = seal_or_die(v);
    benchmark::DoNotOptimize(file.data());
  });
}

void BM_OpenPeakMemory(benchmark::State& state) {
  const auto bucket = static_cast<std::size_t>(state.range(0));
  const OpenVault& v = cached_vault(bucket);
  const std::vector<std::uint8_t> file = seal_or_die(v);
  measure_peak(state, bucket, [&] {
    auto sealed = tindlebox::parse_vault_file(file);
    if (!sealed.ok()) std::abort();
    auto vault = tindlebox::open_payload(sealed.value(), v.dek.span());
    if (!vault.ok()) std::abort();
    benchmark::DoNotOptimize(vault.value().entries.data());
  });
}

void Buckets(benchmark::internal::Benchmark* b) {
  for (const std::size_t bucket : kPaddingBuckets) b->Arg(static_cast<std::int64_t>(bucket));
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SealVault)->Apply(Buckets);
BENCHMARK(BM_BareSeal)->Apply(Buckets);
BENCHMARK(BM_OpenPayload)->Apply(Buckets);
BENCHMARK(BM_RawOpen)->Apply(Buckets);
BENCHMARK(BM_SealPeakMemory)
    ->Arg(static_cast<std::int64_t>(kPaddingBuckets[5]))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPeakMemory)
    ->Arg(static_cast<std::int64_t>(kPaddingBuckets[5]))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
