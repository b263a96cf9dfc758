// Argon2id's known answers (the reference implementation's, RFC 9106's with secret and
// associated data, pyca's) on every block-function flavour this CPU runs, on one thread (which
// interleaves the lanes two by two), on two and on one per lane; the calling thread taking over
// when helper threads cannot be started; threads only for the CPUs the caller may run on; the
// memory kept out of core dumps; the parameters Argon2id does not define.
#include "crypto/argon2id.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "support/cpu_flags.h"
#include "support/test_data.h"

namespace tindlebox::argon2 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tindlebox::testing::from_hex;

struct Case {
  std::string id;
  std::uint32_t version;
  Argon2idCost cost;
  Bytes password, salt, secret, associated_data, expected;
};

std::vector<Case> all_cases() {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(
      tindlebox::testing::read_test_data("vectors/argon2id_cases.json"));
  simdjson::dom::element root = parser.parse(json);
  auto hex = [](simdjson::dom::element c, const char* name) {
    return from_hex(std::string_view(c[name]));
  };
  auto u32 = [](simdjson::dom::element c, const char* name) {
    return static_cast<std::uint32_t>(std::uint64_t(c[name]));
  };
  std::vector<Case> cases;
  for (simdjson::dom::element c : root["cases"].get_array()) {
    EXPECT_EQ(std::string_view(c["variant"]), "argon2id");
    cases.push_back({std::string(std::string_view(c["id"])), u32(c, "version"),
                     Argon2idCost{u32(c, "m_cost_kib"), u32(c, "t_cost"), u32(c, "parallelism")},
                     hex(c, "password_hex"), hex(c, "salt_hex"), hex(c, "secret_hex"),
                     hex(c, "associated_data_hex"), hex(c, "expected_tag_hex")});
    EXPECT_EQ(cases.back().expected.size(), std::uint64_t(c["tag_length"]));
  }
  return cases;
}

std::vector<Flavour> flavours_here() {
  std::vector<Flavour> out;
  for (Flavour f : kFlavours) {
    if (flavour_runs_here(f)) out.push_back(f);
  }
  return out;
}

Bytes run(const Case& c, const Options& options) {
  Bytes tag(c.expected.size());
  const Status status =
      hash(tag, {c.password, c.salt, c.secret, c.associated_data}, c.cost, options);
  EXPECT_EQ(status, Status::ok);
  return tag;
}

TEST(Argon2idTest, EveryKnownAnswerOnEveryFlavourAndThreadCount) {
  const std::vector<Case> cases = all_cases();
  ASSERT_GE(cases.size(), 15u);
  std::vector<Flavour> flavours = flavours_here();
  ASSERT_FALSE(flavours.empty());
#if defined(__aarch64__)
  EXPECT_TRUE(flavour_runs_here(Flavour::neon));
#endif
  for (Flavour flavour : flavours) {
    for (const Case& c : cases) {
      // One thread, two (with two lanes each where there are four), and as many as there are
      // lanes (where there are several).
      std::vector<std::uint32_t> thread_counts = {1};
      if (c.cost.lanes > 2) thread_counts.push_back(2);
      if (c.cost.lanes > 1) thread_counts.push_back(c.cost.lanes);
      for (std::uint32_t threads : thread_counts) {
        SCOPED_TRACE(c.id + " on " + flavour_name(flavour) + ", " + std::to_string(threads) +
                     " thread(s)");
        Options options;
        options.flavour = flavour;
        options.max_threads = threads;
        options.version = c.version;
        EXPECT_EQ(run(c, options), c.expected);
      }
    }
  }
}

// Without options: the fastest flavour here, version 0x13, threads as the hardware allows.
TEST(Argon2idTest, DefaultsAreTheFastestFlavourAndVersion13) {
  for (const Case& c : all_cases()) {
    if (c.version != 0x13 || c.cost.memory_kib > 1024) continue;
    SCOPED_TRACE(c.id);
    EXPECT_EQ(run(c, {}), c.expected);
  }
}

#if defined(__x86_64__)
using tindlebox::testing::cpu_reports;

// The automatic flavour is the best one the CPU has: AVX-512 (F and VL) over AVX2 over SSSE3
// over portable C++. A CPU with AVX-512F but not VL gets AVX2.
TEST(Argon2idTest, AutomaticIsTheBestFlavourThisCpuHas) {
  const bool avx512 = cpu_reports("avx512f") && cpu_reports("avx512vl");
  const bool avx2 = cpu_reports("avx2");
  const bool ssse3 = cpu_reports("ssse3");
  EXPECT_EQ(flavour_runs_here(Flavour::avx512), avx512);
  EXPECT_EQ(flavour_runs_here(Flavour::avx2), avx2);
  EXPECT_EQ(flavour_runs_here(Flavour::ssse3), ssse3);
  const Flavour best = avx512  ? Flavour::avx512
                       : avx2  ? Flavour::avx2
                       : ssse3 ? Flavour::ssse3
                               : Flavour::portable;
  EXPECT_EQ(automatic_flavour(), best)
      << flavour_name(automatic_flavour()) << " instead of " << flavour_name(best);
}
#endif

std::atomic<int> g_start_calls{0};
std::atomic<int> g_starts_allowed{0};

bool start_while_allowed(std::thread& thread, std::function<void()> work) {
  ++g_start_calls;
  if (g_starts_allowed.fetch_sub(1) <= 0) return false;
  thread = std::thread(std::move(work));
  return true;
}

// When helper threads cannot be started (none of them, or only some), the threads there are
// compute the segments of the rest: the same tag, no error.
TEST(Argon2idTest, CallingThreadTakesOverWhenHelperThreadsCannotStart) {
  Case four_lanes;
  for (const Case& c : all_cases()) {
    if (c.id == "pyca-argon2id-count0") four_lanes = c;  // RFC 9106's, 4 lanes
  }
  ASSERT_EQ(four_lanes.cost.lanes, 4u);
  // Helpers it asks for: one for each further lane, as many as the CPUs this process may run on
  // allow (under a narrow affinity mask fewer than three).
  const int helpers = static_cast<int>(std::min(4u, cpus_to_run_on())) - 1;
  for (Flavour flavour : flavours_here()) {
    for (int allowed : {0, 1, 2}) {
      SCOPED_TRACE(std::string(flavour_name(flavour)) + ", " + std::to_string(allowed) +
                   " helper(s) start");
      g_start_calls = 0;
      g_starts_allowed = allowed;
      Options options;
      options.flavour = flavour;
      options.max_threads = 4;
      options.start_thread = start_while_allowed;
      EXPECT_EQ(run(four_lanes, options), four_lanes.expected);
      // The first failure ends the attempts.
      EXPECT_EQ(g_start_calls.load(), std::min(allowed + 1, helpers));
    }
  }
}

#if defined(__linux__)
// Pins the calling thread to the first `count` CPUs it may run on, and back when it goes.
class PinnedToCpus {
 public:
  explicit PinnedToCpus(int count) {
    EXPECT_EQ(sched_getaffinity(0, sizeof before_, &before_), 0);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
  }
  ~PinnedToCpus() { EXPECT_EQ(sched_setaffinity(0, sizeof before_, &before_), 0); }
  PinnedToCpus(const PinnedToCpus&) = delete;
  PinnedToCpus& operator=(const PinnedToCpus&) = delete;

 private:
  cpu_set_t before_;
};

// Without a thread limit there are as many threads as lanes and CPUs this thread may run on,
// whatever the machine has: pinned to one CPU, no helper is started; to two, one.
TEST(Argon2idTest, ThreadsFollowTheCpusTheCallerMayRunOn) {
  Case four_lanes;
  for (const Case& c : all_cases()) {
    if (c.id == "pyca-argon2id-count0") four_lanes = c;
  }
  ASSERT_EQ(four_lanes.cost.lanes, 4u);
  const std::uint32_t cpus = cpus_to_run_on();
  ASSERT_GE(cpus, 1u);
  for (int pinned : {1, 2}) {
    if (static_cast<std::uint32_t>(pinned) > cpus) continue;
    SCOPED_TRACE(std::to_string(pinned) + " CPU(s)");
    const PinnedToCpus pin(pinned);
    EXPECT_EQ(cpus_to_run_on(), static_cast<std::uint32_t>(pinned));
    g_start_calls = 0;
    g_starts_allowed = 8;
    Options options;
    options.start_thread = start_while_allowed;
    EXPECT_EQ(run(four_lanes, options), four_lanes.expected);
    EXPECT_EQ(g_start_calls.load(), pinned - 1);
  }
}

// How lanes are split over the threads: pairs only when lanes outnumber threads. With a thread
// per lane (the usual case: two lanes on a phone with two free cores) each takes one, as pairs
// would leave half of the threads idle; with more threads than lanes none is started anyway.
TEST(Argon2idTest, EachThreadTakesOneLaneWhenThereIsAThreadPerLane) {
  struct Split {
    std::uint32_t threads, lanes, take;
  };
  for (const Split& c :
       {Split{1, 1, 1}, Split{2, 2, 1}, Split{4, 4, 1}, Split{8, 8, 1}, Split{1, 2, 2},
        Split{1, 4, 2}, Split{2, 4, 2}, Split{3, 4, 2}, Split{4, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " thread(s), " + std::to_string(c.lanes) + " lane(s)");
    EXPECT_EQ(lanes_per_take(c.threads, c.lanes), c.take);
  }
}

// Bytes of the mappings the kernel leaves out of core dumps (VmFlags "dd").
std::uint64_t bytes_kept_out_of_dumps() {
  std::ifstream smaps("/proc/self/smaps");
  std::uint64_t total = 0;
  std::uint64_t size_kib = 0;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind("Size:", 0) == 0) size_kib = std::stoull(line.substr(5));
    if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" dd ") != std::string::npos) {
      total += size_kib * 1024;
    }
  }
  return total;
}

std::uint64_t g_kept_out_while_computing = 0;

bool look_at_dump_flags(std::thread&, std::function<void()>) {
  g_kept_out_while_computing = bytes_kept_out_of_dumps();
  return false;  // the calling thread computes everything
}

// While Argon2id computes (when it would start its first helper), its whole memory is marked
// to be left out of core dumps; afterwards the mark is gone with it. Not under an emulator,
// which keeps its own mappings.
TEST(Argon2idTest, MemoryIsKeptOutOfCoreDumps) {
  if (cpus_to_run_on() < 2) GTEST_SKIP() << "one CPU: no helper thread to look from";
  constexpr Argon2idCost kCost{8192, 1, 2};
  const Bytes password(16, 0x33);
  const Bytes salt(16, 0x44);
  const std::uint64_t before = bytes_kept_out_of_dumps();
  Options options;
  options.max_threads = 2;
  options.start_thread = look_at_dump_flags;
  Bytes tag(32);
  ASSERT_EQ(hash(tag, {password, salt}, kCost, options), Status::ok);
  EXPECT_GE(g_kept_out_while_computing, before + kCost.memory_kib * 1024u);
  EXPECT_EQ(bytes_kept_out_of_dumps(), before);
}
#endif

TEST(Argon2idTest, ParametersOutsideArgon2AreRefusedWithoutTouchingTheTag) {
  const Bytes password(16, 0x11);
  const Bytes salt(16, 0x22);
  struct Refused {
    const char* what;
    std::size_t tag_bytes;
    std::size_t salt_bytes;
    Argon2idCost cost;
    std::uint32_t version;
    Flavour flavour;
  };
  std::vector<Refused> refused = {
      {"tag of 3 bytes", 3, 16, {64, 1, 1}, 0x13, Flavour::automatic},
      {"salt of 7 bytes", 32, 7, {64, 1, 1}, 0x13, Flavour::automatic},
      {"no passes", 32, 16, {64, 0, 1}, 0x13, Flavour::automatic},
      {"no lanes", 32, 16, {64, 1, 0}, 0x13, Flavour::automatic},
      {"2^24 lanes", 32, 16, {0xFFFFFFFFu, 1, 1u << 24}, 0x13, Flavour::automatic},
      {"7 blocks per lane", 32, 16, {31, 1, 4}, 0x13, Flavour::automatic},
      {"version 0x12", 32, 16, {64, 1, 1}, 0x12, Flavour::automatic},
  };
  for (Flavour f : kFlavours) {
    if (!flavour_runs_here(f)) refused.push_back({"flavour not here", 32, 16, {64, 1, 1}, 0x13, f});
  }
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    Bytes tag(r.tag_bytes, 0xAA);
    Options options;
    options.version = r.version;
    options.flavour = r.flavour;
    EXPECT_EQ(hash(tag, {password, std::span(salt).first(r.salt_bytes)}, r.cost, options),
              Status::bad_parameters);
    EXPECT_EQ(tag, Bytes(r.tag_bytes, 0xAA));
  }
  // The edges that are allowed: 8 blocks per lane, a 4-byte tag, an 8-byte salt, version 0x10.
  Bytes tag(4);
  EXPECT_EQ(hash(tag, {password, std::span(salt).first(8)}, {32, 1, 4}), Status::ok);
  Options old;
  old.version = 0x10;
  EXPECT_EQ(hash(tag, {password, salt}, {32, 1, 4}, old), Status::ok);
}

}  // namespace
}  // namespace tindlebox::argon2
