// How steady the unlock's Argon2id is (creation cost, the threads it picks itself) for each way
// of asking for its pages, alone and beside a program that fragments memory: 30 runs each, their
// median and 90th percentile as counters. The fragmenting program is a child started here: it
// fills TB_BENCH_FRAGMENT_MIB (default 2048) with small blocks of 64 to 4096 bytes, then gives
// every other page of them back to the kernel and holds the rest, so that free memory lies in
// single pages and a huge page has to be compacted together first.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crypto/argon2id.h"
#include "vault/records.h"

namespace {

using namespace tindlebox;

constexpr int kRuns = 30;

std::size_t fragment_bytes() {
  const char* mib = std::getenv("TB_BENCH_FRAGMENT_MIB");  // NOLINT(concurrency-mt-unsafe)
  return std::size_t{mib != nullptr ? std::strtoul(mib, nullptr, 10) : 2048} << 20;
}

// The child, ready once it has written one byte to `ready`; it holds its memory until killed.
[[noreturn]] void fragment(int ready) {
  const std::size_t bytes = fragment_bytes();
  auto* pool = static_cast<std::uint8_t*>(
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (pool == MAP_FAILED) ::_exit(1);
  ::madvise(pool, bytes, MADV_NOHUGEPAGE);
  std::mt19937 random(36);
  std::uniform_int_distribution<std::size_t> size(64, 4096);
  for (std::size_t used = 0; used < bytes;) {
    const std::size_t block = std::min(size(random), bytes - used);
    std::memset(pool + used, 0x5a, block);
    used += block;
  }
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t at = 0; at + page <= bytes; at += 2 * page) {
    ::madvise(pool + at, page, MADV_DONTNEED);
  }
  const char byte = 1;
  if (::write(ready, &byte, 1) != 1) ::_exit(1);
  for (;;) ::pause();
}

struct Fragmenter {
  pid_t pid = -1;
  Fragmenter() {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return;
    pid = ::fork();
    if (pid == 0) fragment(pipe_ends[1]);
    char byte = 0;
    if (pid < 0 || ::read(pipe_ends[0], &byte, 1) != 1) pid = -1;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
  }
  ~Fragmenter() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  Fragmenter(const Fragmenter&) = delete;
  Fragmenter& operator=(const Fragmenter&) = delete;
};

// One Argon2id a run, as an unlock computes it; the fragmenter (when asked for) is started
// before the first and stopped after the last.
void steady(benchmark::State& state, argon2::Options::Pages pages, bool beside_fragmenter) {
  static constexpr std::array<std::uint8_t, 16> kSalt{1, 2,  3,  4,  5,  6,  7,  8,
                                                      9, 10, 11, 12, 13, 14, 15, 16};
  static constexpr std::array<std::uint8_t, 8> kPassword{'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  const Argon2idCost cost{kCreationKdfParams.memory_kib, kCreationKdfParams.iterations,
                          kCreationKdfParams.parallelism};
  argon2::Options options;
  options.pages = pages;
  std::optional<Fragmenter> fragmenter;
  if (beside_fragmenter) {
    fragmenter.emplace();
    if (fragmenter->pid <= 0) state.SkipWithError("the fragmenting program did not start");
  }
  std::array<std::uint8_t, 32> tag{};
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (argon2::hash(tag, {kPassword, kSalt}, cost, options) != argon2::Status::ok) {
      state.SkipWithError("argon2::hash failed");
      break;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    ms.push_back(took.count() * 1000);
    benchmark::DoNotOptimize(tag);
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p90_ms"] = ms[(ms.size() * 9 + 9) / 10 - 1];
  state.counters["max_ms"] = ms.back();
}

void register_all() {
  struct Policy {
    const char* name;
    argon2::Options::Pages pages;
  };
  for (const Policy policy :
       {Policy{"huge_pages", argon2::Options::Pages::huge},
        Policy{"huge_pages_populated", argon2::Options::Pages::huge_populated},
        Policy{"small_pages", argon2::Options::Pages::small}}) {
    for (const bool beside : {false, true}) {
      const std::string name =
          std::string("SteadyUnlock/") + policy.name + (beside ? "/beside_fragmenter" : "/alone");
      benchmark::RegisterBenchmark(
          name.c_str(), [policy, beside](benchmark::State& s) { steady(s, policy.pages, beside); })
          ->Iterations(kRuns)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool kRegistered = (register_all(), true);

}  // namespace
