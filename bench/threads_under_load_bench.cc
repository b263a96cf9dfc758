// Argon2id at the creation cost on one thread and on two, alone and beside busy processes on the
// same cores: a phone's other apps, or its UI thread, take the cores the unlock runs on. The
// benchmark pins itself to two cores (TB_BENCH_CORES="A,B", default the first two it may run on)
// and, for the loaded cases, starts a spinning child on one of those cores or on both, which it
// ends after the case. One busy core is the hard case: a second thread that shares it holds
// the other up at every slice. Wall-clock times; compare the two rows of each load.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "creation_cost_inputs.h"
#include "crypto/argon2id.h"
#include "vault/records.h"

namespace tindlebox {
namespace {

using bench::kCost;
using bench::kPassword;
using bench::kSalt;

// The two cores of every case: from TB_BENCH_CORES, else the first two of the affinity mask.
std::vector<int> bench_cores() {
  std::vector<int> cores;
  if (const char* named = std::getenv("TB_BENCH_CORES")) {
    std::string text(named);
    std::size_t start = 0;
    while (start <= text.size() && cores.size() < 2) {
      const std::size_t comma = text.find(',', start);
      cores.push_back(std::atoi(text.substr(start, comma - start).c_str()));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
      }
    }
  }
  return cores;
}

bool pin_to(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int core : cores) CPU_SET(core, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// One child per core, each pinned to its core and spinning until it is killed.
class BusyCores {
 public:
  explicit BusyCores(const std::vector<int>& cores) {
    for (const int core : cores) {
      const pid_t child = fork();
      if (child == 0) {
        pin_to({core});
        volatile std::uint64_t spin = 0;
        for (;;) spin = spin + 1;
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~BusyCores() {
    for (const pid_t child : children_) kill(child, SIGKILL);
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<pid_t> children_;
};

void argon2id_on(benchmark::State& state, std::uint32_t threads, std::size_t busy_cores) {
  const std::vector<int> cores = bench_cores();
  if (cores.size() != 2 || !pin_to(cores)) {
    state.SkipWithError("needs two cores to run on (TB_BENCH_CORES=A,B)");
    return;
  }
  BusyCores busy(std::vector<int>(cores.begin(), cores.begin() + busy_cores));
  std::array<std::uint8_t, 32> tag{};
  argon2::Options options;
  options.max_threads = threads;
  for (auto _ : state) {
    if (argon2::hash(tag, {kPassword, kSalt}, kCost, options) != argon2::Status::ok) {
      state.SkipWithError("argon2::hash failed");
    }
    benchmark::DoNotOptimize(tag);
  }
  state.counters["cores"] = cores[0] * 1000 + cores[1];
}

#define TB_UNDER_LOAD(name, threads, busy_cores)            \
  BENCHMARK_CAPTURE(argon2id_on, name, threads, busy_cores) \
      ->Unit(benchmark::kMillisecond)                       \
      ->UseRealTime()

TB_UNDER_LOAD(one_thread_alone, 1, 0);
TB_UNDER_LOAD(two_threads_alone, 2, 0);
TB_UNDER_LOAD(one_thread_one_core_busy, 1, 1);
TB_UNDER_LOAD(two_threads_one_core_busy, 2, 1);
TB_UNDER_LOAD(one_thread_both_cores_busy, 1, 2);
TB_UNDER_LOAD(two_threads_both_cores_busy, 2, 2);

}  // namespace
}  // namespace tindlebox
