// Argon2id against the reference implementation (libargon2, through the oracle library) over a
// spread of inputs: memory from 8 KiB per lane to a few MiB, also amounts that are no multiple
// of 4 KiB per lane, 1 to 4 passes, 1 to 8 lanes, passwords of 0 to 1024 bytes, salts of 8 to 64,
// tags of 4 to 64 and some longer ones, with and without secret and associated data. Every
// flavour this CPU runs, on one thread, on two (lanes taken two at a time where there are more
// than two) and on one per lane, must give libargon2's tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "crypto/argon2id.h"
#include "support/argon2_oracle/argon2_oracle.h"
#include "support/cpu_flags.h"

namespace tindlebox::argon2 {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
  Argon2idCost cost;
  Bytes password, salt, secret, associated_data;
  std::size_t tag_bytes;
};

std::string describe(const Case& c) {
  return "m=" + std::to_string(c.cost.memory_kib) + " t=" + std::to_string(c.cost.iterations) +
         " p=" + std::to_string(c.cost.lanes) + " password " + std::to_string(c.password.size()) +
         " salt " + std::to_string(c.salt.size()) + " secret " + std::to_string(c.secret.size()) +
         " ad " + std::to_string(c.associated_data.size()) + " tag " + std::to_string(c.tag_bytes);
}

Bytes random_bytes(std::mt19937_64& rng, std::size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

std::uint32_t between(std::mt19937_64& rng, std::uint32_t low, std::uint32_t high) {
  return std::uniform_int_distribution<std::uint32_t>(low, high)(rng);
}

// The edges first, then random draws (the same on every run). Memory is drawn on a log scale so
// that most cases are small.
std::vector<Case> cases() {
  std::mt19937_64 rng(0x61723267);
  std::vector<Case> out;
  auto make = [&](Argon2idCost cost, std::size_t password, std::size_t salt, std::size_t secret,
                  std::size_t ad, std::size_t tag) {
    out.push_back({cost, random_bytes(rng, password), random_bytes(rng, salt),
                   random_bytes(rng, secret), random_bytes(rng, ad), tag});
  };
  for (std::uint32_t lanes = 1; lanes <= 8; ++lanes) {
    make({8 * lanes, 1, lanes}, 0, 8, 0, 0, 4);                    // the least memory
    make({8 * lanes + 4 * lanes - 1, 2, lanes}, 1, 64, 0, 0, 64);  // just short of one more row
    make({8 * lanes + 1, 3, lanes}, 1024, 16, 8, 12, 32);
  }
  for (std::size_t tag : {65u, 96u, 97u, 128u, 1000u}) make({64, 1, 2}, 12, 16, 0, 0, tag);
  make({4096 + 3, 2, 4}, 24, 16, 0, 0, 32);  // a few MiB
  make({3000, 4, 3}, 24, 16, 0, 0, 32);
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t lanes = between(rng, 1, 8);
    const double low = std::log2(8.0 * lanes);
    const double high = std::log2(4096.0);
    const auto memory = static_cast<std::uint32_t>(
        std::exp2(std::uniform_real_distribution<double>(low, high)(rng)));
    const bool keyed = between(rng, 0, 3) == 0;
    make({std::max(memory, 8 * lanes), between(rng, 1, 4), lanes}, between(rng, 0, 1024),
         between(rng, 8, 64), keyed ? between(rng, 0, 64) : 0, keyed ? between(rng, 0, 64) : 0,
         between(rng, 4, 64));
  }
  return out;
}

TEST(Argon2idDifferentialTest, EveryFlavourAndThreadCountGivesLibargon2sTag) {
  std::vector<Flavour> flavours;
  for (Flavour f : kFlavours) {
    if (flavour_runs_here(f)) flavours.push_back(f);
  }
#if defined(__x86_64__)
  // Every vector flavour the CPU reports is among them, AVX-512 hosts included.
  const auto runs = [&](Flavour f) {
    return std::find(flavours.begin(), flavours.end(), f) != flavours.end();
  };
  EXPECT_EQ(runs(Flavour::avx512),
            testing::cpu_reports("avx512f") && testing::cpu_reports("avx512vl"));
  EXPECT_EQ(runs(Flavour::avx2), testing::cpu_reports("avx2"));
  EXPECT_EQ(runs(Flavour::ssse3), testing::cpu_reports("ssse3"));
#endif
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    Bytes expected(c.tag_bytes);
    testing::ReferenceArgon2idInput reference{
        c.password,        c.salt,      c.secret, c.associated_data, c.cost.iterations,
        c.cost.memory_kib, c.cost.lanes};
    ASSERT_EQ(testing::reference_argon2id(expected, reference), 0);
    for (Flavour flavour : flavours) {
      std::vector<std::uint32_t> thread_counts = {1};
      if (c.cost.lanes > 2) thread_counts.push_back(2);
      if (c.cost.lanes > 1) thread_counts.push_back(c.cost.lanes);
      for (std::uint32_t threads : thread_counts) {
        SCOPED_TRACE(std::string(flavour_name(flavour)) + ", " + std::to_string(threads) +
                     " thread(s)");
        Options options;
        options.flavour = flavour;
        options.max_threads = threads;
        Bytes tag(c.tag_bytes);
        ASSERT_EQ(hash(tag, {c.password, c.salt, c.secret, c.associated_data}, c.cost, options),
                  Status::ok);
        EXPECT_EQ(tag, expected);
      }
    }
  }
}

}  // namespace
}  // namespace tindlebox::argon2
