// A watch on freed memory for a whole test process. Linked into an executable, it supplies
// malloc, free, realloc and the other allocation functions (and every operator new and delete)
// over glibc's, so that blocks handed back by any shared library of the process also pass
// through it; while a scan runs, each freed block is searched for the registered secrets. Every
// freed block is cleared before glibc gets it, so a later block never shows an earlier one's
// leftovers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::wipe_check {

// Registers `bytes` (6 to 4096 bytes) as a secret named `label`. Only between scans.
void watch(std::string_view label, std::span<const std::uint8_t> bytes);
void watch(std::string_view label, std::string_view text);
// Drops all secrets (their copies in the scanner are wiped). Only between scans.
void forget_all();

struct ScanReport {
  std::size_t blocks = 0;         // freed blocks looked into
  std::size_t largest_block = 0;  // usable size of the largest of them
  // Freed blocks of 1 MiB or more with any byte not zero (the last 16, where glibc may keep
  // the next chunk's header, aside): memory like Argon2id's, whose contents no registered
  // secret can describe, must come back wiped whole.
  std::size_t large_blocks_with_data = 0;
  // One line per secret found in a freed block: the secret, the block, who freed it.
  std::vector<std::string> findings;
};

void begin_scan();
ScanReport end_scan();

// One line for each registered secret found in `memory` (a thread's stack, say), naming
// `where` and the offset of each copy from the end of `memory`. Not during a scan.
std::vector<std::string> secrets_in(std::span<const std::uint8_t> memory, std::string_view where);

// Runs `operation` with the scan on.
template <class F>
ScanReport scan_while(F&& operation) {
  begin_scan();
  operation();
  return end_scan();
}

}  // namespace tindlebox::wipe_check
