// The secret pages as the system sees them (/proc/self/smaps: locked, not dumped, a guard page
// on each side), the fallback to ordinary memory when the lock limit is reached (in a child
// process with a low RLIMIT_MEMLOCK), and the blocks themselves.
#include "platform/locked_pages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/secret.h"

namespace tindlebox {
namespace {

// AddressSanitizer's runtime takes mlock over and does nothing in it, so nothing is locked and
// no lock is ever refused.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TB_MLOCK_IS_A_NO_OP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TB_MLOCK_IS_A_NO_OP 1
#endif
#if defined(TB_MLOCK_IS_A_NO_OP)
#define TB_SKIP_WITHOUT_MLOCK() GTEST_SKIP() << "mlock does nothing under AddressSanitizer"
#else
#define TB_SKIP_WITHOUT_MLOCK() static_cast<void>(0)
#endif

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string permissions;
  std::string flags;          // VmFlags
  std::size_t locked_kb = 0;  // Locked:
};

std::vector<Mapping> mappings() {
  std::vector<Mapping> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) == 3 &&
        line.find(':') > line.find(' ')) {
      out.push_back({start, end, permissions, "", 0});
    } else if (!out.empty() && line.rfind("VmFlags:", 0) == 0) {
      out.back().flags = line.substr(8) + " ";
    } else if (!out.empty() && line.rfind("Locked:", 0) == 0) {
      out.back().locked_kb = std::stoul(line.substr(7));
    }
  }
  return out;
}

const Mapping* mapping_of(const std::vector<Mapping>& all, std::uintptr_t address) {
  for (const Mapping& m : all) {
    if (address >= m.start && address < m.end) return &m;
  }
  return nullptr;
}

TEST(LockedPagesTest, SecretsLieInLockedUndumpedPagesBetweenGuardPages) {
  TB_SKIP_WITHOUT_MLOCK();
  SecretBytes phrase(200, 0x5a);
  const Key32 key;
  const auto address = reinterpret_cast<std::uintptr_t>(phrase.data());
  const std::vector<Mapping> all = mappings();
  const Mapping* data = mapping_of(all, address);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(mapping_of(all, reinterpret_cast<std::uintptr_t>(key.data())), data);
  EXPECT_EQ(data->permissions, "rw-p");
  EXPECT_GT(data->locked_kb, 0u);
  EXPECT_NE(data->flags.find(" lo "), std::string::npos) << data->flags;
  EXPECT_NE(data->flags.find(" dd "), std::string::npos) << data->flags;
  const Mapping* below = mapping_of(all, data->start - 1);
  const Mapping* above = mapping_of(all, data->end);
  ASSERT_NE(below, nullptr);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(below->permissions, "---p");
  EXPECT_EQ(above->permissions, "---p");
  EXPECT_GE(locked_page_counts().bytes_locked, data->end - data->start);
}

TEST(LockedPagesTest, BlocksAreZeroWhenTakenAndWipedWhenReleased) {
  const SecretBytes keeps_the_page(16);
  const LockedPageCounts before = locked_page_counts();
  auto* block = static_cast<std::uint8_t*>(allocate_secret(100));
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0);
  std::memset(block, 0xa5, 100);
  EXPECT_EQ(locked_page_counts().blocks_in_use, before.blocks_in_use + 1);
  release_secret(block, 100);
  EXPECT_EQ(locked_page_counts().blocks_in_use, before.blocks_in_use);
  ASSERT_EQ(locked_page_counts().fallbacks, before.fallbacks) << "no locked pages here";
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0) << i;  // the page stays mapped
  // Larger than the pool takes: ordinary memory, and no fallback counted.
  SecretBytes payload(kLockedBlockLimit + 1, 1);
  EXPECT_EQ(locked_page_counts().fallbacks, before.fallbacks);
  EXPECT_EQ(locked_page_counts().blocks_in_use, before.blocks_in_use);
}

// In a child: no more locking allowed, then far more secret blocks than the pages already
// locked hold. Every one is served, from ordinary memory, and counted as a fallback.
int child_under_low_lock_limit() {
  if (geteuid() == 0) {
    // Root may lock beyond any limit; an unprivileged user may not.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
  }
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_MEMLOCK, &none) != 0) return 11;
  const LockedPageCounts before = locked_page_counts();
  std::vector<SecretBytes> blocks;
  for (int i = 0; i < 64; ++i) {
    blocks.emplace_back(4000, static_cast<std::uint8_t>(i));
    blocks.back()[3999] = 7;
  }
  for (int i = 0; i < 64; ++i) {
    if (blocks[static_cast<std::size_t>(i)][0] != i ||
        blocks[static_cast<std::size_t>(i)][3999] != 7)
      return 12;
  }
  const LockedPageCounts after = locked_page_counts();
  if (after.fallbacks <= before.fallbacks) return 13;
  if (after.bytes_locked > before.bytes_locked) return 14;
  return 0;
}

TEST(LockedPagesTest, ServesFromOrdinaryMemoryWhenTheLockLimitIsReached) {
  TB_SKIP_WITHOUT_MLOCK();
  const Key32 parent_key;  // the parent's pool has a page already
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(child_under_low_lock_limit());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid, 11: setrlimit, 12: contents, 13: no "
                                       "fallback counted, 14: more locked";
}

}  // namespace
}  // namespace tindlebox
