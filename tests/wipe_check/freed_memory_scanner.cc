// The allocation functions of the process and the scan of freed blocks. Everything here runs
// inside malloc and free, so it allocates nothing itself: secrets, findings and counters live in
// fixed static tables, and a thread that is already inside the scanner (the unwinder may
// allocate while it takes a backtrace) passes straight through to glibc.
#include "wipe_check/freed_memory_scanner.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's own allocator under its internal names.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace tindlebox::wipe_check {
namespace {

constexpr std::size_t kMinSecretBytes = 6;
constexpr std::size_t kMaxSecretBytes = 4096;
constexpr std::size_t kMaxSecrets = 2048;
constexpr std::size_t kPoolBytes = 256 * 1024;
constexpr std::size_t kLabelBytes = 64;
constexpr std::size_t kMaxFindings = 32;
constexpr std::size_t kLargeBlockBytes = 1024 * 1024;
constexpr std::size_t kAllocatorTailBytes = 2 * sizeof(std::size_t);
constexpr int kMaxFrames = 14;
// record_finding, inspect and release_block sit on top of every stack taken.
constexpr int kScannerFrames = 3;

struct Secret {
  char label[kLabelBytes];
  std::size_t offset;
  std::size_t size;
};

struct Finding {
  std::size_t secret;
  std::size_t block_size;
  std::size_t offset;
  void* frames[kMaxFrames];
  int frame_count;
};

Secret g_secrets[kMaxSecrets];
std::size_t g_secret_count = 0;
unsigned char g_pool[kPoolBytes];
std::size_t g_pool_used = 0;

Finding g_findings[kMaxFindings];
constinit std::atomic<std::size_t> g_finding_count{0};
constinit std::atomic<std::size_t> g_blocks{0};
constinit std::atomic<std::size_t> g_largest{0};
constinit std::atomic<std::size_t> g_large_with_data{0};
constinit std::atomic<bool> g_scanning{false};
thread_local bool t_inside = false;

[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "freed_memory_scanner: %s\n", what);
  std::abort();
}

bool all_zero(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word != 0) return false;
  }
  for (; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

__attribute__((noinline)) void record_finding(std::size_t secret, std::size_t block_size,
                                              std::size_t offset) {
  const std::size_t slot = g_finding_count.fetch_add(1);
  if (slot >= kMaxFindings) return;  // counted, not described
  Finding& f = g_findings[slot];
  f.secret = secret;
  f.block_size = block_size;
  f.offset = offset;
  f.frame_count = backtrace(f.frames, kMaxFrames);
}

__attribute__((noinline)) void inspect(const unsigned char* bytes, std::size_t size) {
  g_blocks.fetch_add(1);
  std::size_t largest = g_largest.load();
  while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
  }
  if (all_zero(bytes, size)) return;
  // The last bytes of a block's usable size past what was asked for may hold glibc's own
  // header of the next chunk; data in a large block shows well before them.
  if (size >= kLargeBlockBytes && !all_zero(bytes, size - kAllocatorTailBytes)) {
    g_large_with_data.fetch_add(1);
  }
  for (std::size_t s = 0; s < g_secret_count; ++s) {
    const Secret& secret = g_secrets[s];
    if (secret.size > size) continue;
    const void* hit = memmem(bytes, size, g_pool + secret.offset, secret.size);
    if (hit != nullptr) {
      record_finding(s, size,
                     static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes));
    }
  }
}

// The one way a block goes back to glibc: scanned while a scan runs, then cleared.
__attribute__((noinline)) void release_block(void* block) {
  if (block == nullptr) return;
  const std::size_t size = malloc_usable_size(block);
  auto* bytes = static_cast<unsigned char*>(block);
  if (!t_inside && g_scanning.load(std::memory_order_acquire)) {
    t_inside = true;
    inspect(bytes, size);
    t_inside = false;
  }
  explicit_bzero(bytes, size);
  __libc_free(block);
}

void* allocate_or_throw(std::size_t size) {
  for (;;) {
    if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* p = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size)) {
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

std::string describe_frame(void* frame) {
  Dl_info info{};
  char line[512];
  if (dladdr(frame, &info) == 0 || info.dli_fname == nullptr) {
    std::snprintf(line, sizeof line, "%p", frame);
    return line;
  }
  const char* module = std::strrchr(info.dli_fname, '/');
  module = module != nullptr ? module + 1 : info.dli_fname;
  const auto offset = static_cast<std::size_t>(static_cast<const char*>(frame) -
                                               static_cast<const char*>(info.dli_fbase));
  if (info.dli_sname == nullptr) {
    // A hidden symbol: `addr2line -f -C -e <module> <offset>` names it.
    std::snprintf(line, sizeof line, "%s+0x%zx", module, offset);
    return line;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::snprintf(line, sizeof line, "%s (%s+0x%zx)", status == 0 ? demangled : info.dli_sname,
                module, offset);
  std::free(demangled);
  return line;
}

}  // namespace

void watch(std::string_view label, std::span<const std::uint8_t> bytes) {
  if (g_scanning.load()) misuse("watch() during a scan");
  if (bytes.size() < kMinSecretBytes || bytes.size() > kMaxSecretBytes) {
    misuse("a secret must be 6 to 4096 bytes long");
  }
  if (g_secret_count == kMaxSecrets || kPoolBytes - g_pool_used < bytes.size()) {
    misuse("too many secrets");
  }
  Secret& secret = g_secrets[g_secret_count++];
  const std::size_t label_size = std::min(label.size(), kLabelBytes - 1);
  std::memcpy(secret.label, label.data(), label_size);
  secret.label[label_size] = '\0';
  secret.offset = g_pool_used;
  secret.size = bytes.size();
  std::memcpy(g_pool + g_pool_used, bytes.data(), bytes.size());
  g_pool_used += bytes.size();
}

void watch(std::string_view label, std::string_view text) {
  watch(label, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

void forget_all() {
  if (g_scanning.load()) misuse("forget_all() during a scan");
  explicit_bzero(g_pool, g_pool_used);
  g_pool_used = 0;
  g_secret_count = 0;
}

std::vector<std::string> secrets_in(std::span<const std::uint8_t> memory, std::string_view where) {
  if (g_scanning.load()) misuse("secrets_in() during a scan");
  std::vector<std::string> found;
  for (std::size_t s = 0; s < g_secret_count; ++s) {
    const Secret& secret = g_secrets[s];
    const unsigned char* at = memory.data();
    const unsigned char* const end = memory.data() + memory.size();
    while (static_cast<std::size_t>(end - at) >= secret.size) {
      const auto* hit = static_cast<const unsigned char*>(
          memmem(at, static_cast<std::size_t>(end - at), g_pool + secret.offset, secret.size));
      if (hit == nullptr) break;
      std::string line = "\"";
      line.append(secret.label).append("\" ").append(std::to_string(end - hit));
      line.append(" bytes from the end of ").append(where);
      found.push_back(std::move(line));
      at = hit + 1;
    }
  }
  return found;
}

void begin_scan() {
  if (g_scanning.load()) misuse("nested scans");
  // The first backtrace loads the unwinder; it must not happen inside a scan.
  void* warm[2];
  static_cast<void>(backtrace(warm, 2));
  g_finding_count = 0;
  g_blocks = 0;
  g_largest = 0;
  g_large_with_data = 0;
  g_scanning.store(true, std::memory_order_release);
}

ScanReport end_scan() {
  g_scanning.store(false, std::memory_order_release);
  ScanReport report;
  report.blocks = g_blocks.load();
  report.largest_block = g_largest.load();
  report.large_blocks_with_data = g_large_with_data.load();
  const std::size_t count = g_finding_count.load();
  for (std::size_t i = 0; i < std::min(count, kMaxFindings); ++i) {
    const Finding& f = g_findings[i];
    std::string line = "\"";
    line.append(g_secrets[f.secret].label);
    line.append("\" at offset ").append(std::to_string(f.offset));
    line.append(" of a freed block of ").append(std::to_string(f.block_size));
    line.append(" bytes, freed by:");
    for (int frame = kScannerFrames; frame < f.frame_count; ++frame) {
      line.append("\n    ").append(describe_frame(f.frames[frame]));
    }
    report.findings.push_back(std::move(line));
  }
  if (count > kMaxFindings) {
    report.findings.push_back(std::to_string(count - kMaxFindings) + " more not described");
  }
  return report;
}

}  // namespace tindlebox::wipe_check

using tindlebox::wipe_check::allocate_aligned_or_throw;
using tindlebox::wipe_check::allocate_or_throw;
using tindlebox::wipe_check::is_power_of_two;
using tindlebox::wipe_check::release_block;

// Default visibility: the build hides symbols by default, and these must be seen by the
// dynamic linker to take the place of glibc's for every library.
#define TB_ALLOCATOR __attribute__((visibility("default")))

extern "C" {

TB_ALLOCATOR void* malloc(std::size_t size) noexcept { return __libc_malloc(size); }

TB_ALLOCATOR void free(void* block) noexcept { release_block(block); }

TB_ALLOCATOR void* calloc(std::size_t count, std::size_t size) noexcept {
  return __libc_calloc(count, size);
}

// Never grows or shrinks in place through glibc: a move copies into a new block and releases
// the old one here, where it is scanned, and a shrink keeps the block whole, so no tail of it
// goes back unscanned.
TB_ALLOCATOR void* realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr) return __libc_malloc(size);
  if (size == 0) {
    release_block(block);
    return nullptr;
  }
  const std::size_t usable = malloc_usable_size(block);
  if (size <= usable) return block;
  void* moved = __libc_malloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, usable);
  release_block(block);
  return moved;
}

TB_ALLOCATOR void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, total);
}

TB_ALLOCATOR int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (!is_power_of_two(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

TB_ALLOCATOR void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  if (!is_power_of_two(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return __libc_memalign(alignment, size);
}

TB_ALLOCATOR void* memalign(std::size_t alignment, std::size_t size) noexcept {
  return __libc_memalign(alignment, size);
}

TB_ALLOCATOR void* valloc(std::size_t size) noexcept {
  return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

TB_ALLOCATOR void* pvalloc(std::size_t size) noexcept {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return __libc_memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"

TB_ALLOCATOR void* operator new(std::size_t size) { return allocate_or_throw(size); }
TB_ALLOCATOR void* operator new[](std::size_t size) { return allocate_or_throw(size); }
TB_ALLOCATOR void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate_or_throw(size);
  } catch (...) {
    return nullptr;
  }
}
TB_ALLOCATOR void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate_or_throw(size);
  } catch (...) {
    return nullptr;
  }
}
TB_ALLOCATOR void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned_or_throw(size, alignment);
}
TB_ALLOCATOR void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned_or_throw(size, alignment);
}
TB_ALLOCATOR void* operator new(std::size_t size, std::align_val_t alignment,
                                const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned_or_throw(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
TB_ALLOCATOR void* operator new[](std::size_t size, std::align_val_t alignment,
                                  const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned_or_throw(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

TB_ALLOCATOR void operator delete(void* p) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete[](void* p) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete(void* p, const std::nothrow_t&) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete[](void* p, const std::nothrow_t&) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete(void* p, std::size_t) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete[](void* p, std::size_t) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete(void* p, std::align_val_t) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete[](void* p, std::align_val_t) noexcept { release_block(p); }
TB_ALLOCATOR void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release_block(p);
}
TB_ALLOCATOR void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release_block(p);
}
TB_ALLOCATOR void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release_block(p);
}
TB_ALLOCATOR void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release_block(p);
}
