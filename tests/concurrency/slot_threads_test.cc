// Readers of the slot (is_unlocked, summary, export_dek) racing a writer that installs and
// clears hand-built vaults: every reader sees either the locked slot or one whole vault, never a
// mix of two or a vault half moved in. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "native/documents.h"
#include "native/methods.h"
#include "native/slot.h"
#include "native/summary.h"

namespace tindlebox {
namespace {

constexpr int kVaults = 4;

// Vault k (1 to kVaults): time stamps k, k entries named after k, and every key byte k + 1, so
// any mix of two vaults, or of a vault and an empty record, shows in the summary or in the key.
OpenVault vault_number(int k) {
  OpenVault open_vault;
  open_vault.records =
      VaultData{1, static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(k), {}};
  for (int i = 0; i < k; ++i) {
    Entry entry;
    entry.id = std::string(32, static_cast<char>('a' + k));
    entry.name = "vault ";
    entry.name += std::to_string(k);
    entry.chain_id = "chain";
    entry.word_count = 12;
    entry.language = "English";
    open_vault.records.entries.push_back(entry);
  }
  for (std::size_t i = 0; i < 32; ++i) open_vault.dek[i] = static_cast<std::uint8_t>(k + 1);
  return open_vault;
}

TEST(SlotThreads, ReadersNeverSeeAHalfInstalledVault) {
  VaultSlot slot;
  std::set<std::string> whole_summaries;
  for (int k = 1; k <= kVaults; ++k) {
    whole_summaries.insert(result_text(summarize(vault_number(k))).value());
  }

  methods::lock(slot);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      while (!done.load()) {
        if (r % 2 == 0) {
          Result<std::string> text = result_text(methods::summary(slot));
          if (text.ok()) {
            if (whole_summaries.count(text.value()) == 0) ++torn;
          } else {
            if (text.error().kind() != ErrorKind::Locked) ++torn;
          }
        } else {
          (void)methods::is_unlocked(slot);
          Result<SecretBytes> dek = methods::export_dek(slot);
          if (!dek.ok()) continue;
          for (std::uint8_t b : dek.value()) {
            if (b != dek.value()[0]) ++torn;
          }
        }
      }
    });
  }

  for (int round = 0; round < 2000; ++round) {
    slot.install_open_vault(vault_number(round % kVaults + 1));
    if (round % 3 == 0) methods::lock(slot);
  }
  methods::lock(slot);
  done.store(true);
  for (std::thread& t : readers) t.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_FALSE(methods::is_unlocked(slot));
}

TEST(SlotThreads, ConcurrentInstallsLeaveExactlyOneOfThem) {
  VaultSlot slot;
  methods::lock(slot);
  std::vector<std::thread> writers;
  for (int k = 1; k <= kVaults; ++k) {
    writers.emplace_back([k, &slot] {
      for (int i = 0; i < 200; ++i) slot.install_open_vault(vault_number(k));
    });
  }
  for (std::thread& t : writers) t.join();
  Result<std::string> text = result_text(methods::summary(slot));
  ASSERT_TRUE(text.ok());
  bool matches_one = false;
  for (int k = 1; k <= kVaults; ++k) {
    matches_one = matches_one || text.value() == result_text(summarize(vault_number(k))).value();
  }
  EXPECT_TRUE(matches_one) << text.value();
  methods::lock(slot);
}

}  // namespace
}  // namespace tindlebox
