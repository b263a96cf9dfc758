// The pool is a set of chunks, each one mapping of a guard page, the locked data pages and a
// guard page; the data is handed out in 64-byte slots, first fit, with a bitmap per chunk. A
// chunk that becomes empty is given back (munlock, munmap), except the last, so the lock limit
// is not held by pages nobody uses. One mutex guards it all: the pool is called from any thread.
// Without mmap and mlock (the WebAssembly page) every request is ordinary memory.
#include "platform/locked_pages.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/wipe.h"

#if defined(__linux__) || defined(__ANDROID__)
#include <sys/mman.h>
#include <unistd.h>
#define TB_LOCKED_PAGES 1
#endif

namespace tindlebox {
namespace {

constexpr std::size_t kSlotBytes = 64;
[[maybe_unused]] constexpr std::size_t kChunkDataBytes = 16 * 1024;  // whole pages, at least
constexpr std::size_t kMaxChunks = 64;                     // 1 MiB and more: beyond it, fallback
constexpr std::size_t kMaxSlots = 64 * 1024 / kSlotBytes;  // with pages of up to 64 KiB
constexpr std::size_t kBitmapWords = kMaxSlots / 64;

struct Chunk {
  std::uint8_t* mapping = nullptr;  // guard page, data, guard page
  std::uint8_t* data = nullptr;
  std::size_t slots = 0;
  std::size_t used = 0;
  std::uint64_t taken[kBitmapWords] = {};

  bool holds(const void* p) const {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return data != nullptr && b >= data && b < data + slots * kSlotBytes;
  }
  bool is_taken(std::size_t slot) const { return (taken[slot / 64] >> (slot % 64)) & 1u; }
  void mark(std::size_t first, std::size_t count, bool value) {
    for (std::size_t s = first; s < first + count; ++s) {
      const std::uint64_t bit = std::uint64_t{1} << (s % 64);
      taken[s / 64] = value ? taken[s / 64] | bit : taken[s / 64] & ~bit;
    }
  }
  // The first run of `count` free slots, or `slots` when there is none.
  std::size_t find_free(std::size_t count) const {
    std::size_t run = 0;
    for (std::size_t s = 0; s < slots; ++s) {
      run = is_taken(s) ? 0 : run + 1;
      if (run == count) return s + 1 - count;
    }
    return slots;
  }
};

class Pool {
 public:
  void* allocate(std::size_t size) {
    const std::size_t count = (size == 0 ? 1 : size + kSlotBytes - 1) / kSlotBytes;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Chunk& chunk : chunks_) {
      if (chunk.data == nullptr || chunk.slots - chunk.used < count) continue;
      const std::size_t first = chunk.find_free(count);
      if (first != chunk.slots) return take(chunk, first, count);
    }
    if (Chunk* chunk = add_chunk()) return take(*chunk, 0, count);
    ++fallbacks_;
    return nullptr;
  }

  // False when `data` is not the pool's.
  bool release(void* data, std::size_t size) noexcept {
    const std::size_t count = (size == 0 ? 1 : size + kSlotBytes - 1) / kSlotBytes;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Chunk& chunk : chunks_) {
      if (!chunk.holds(data)) continue;
      secure_wipe(data, count * kSlotBytes);
      const auto first =
          static_cast<std::size_t>(static_cast<std::uint8_t*>(data) - chunk.data) / kSlotBytes;
      chunk.mark(first, count, false);
      chunk.used -= count;
      --blocks_in_use_;
      if (chunk.used == 0 && chunks_in_use() > 1) remove_chunk(chunk);
      return true;
    }
    return false;
  }

  LockedPageCounts counts() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {bytes_locked_, fallbacks_, blocks_in_use_};
  }

 private:
  void* take(Chunk& chunk, std::size_t first, std::size_t count) {
    chunk.mark(first, count, true);
    chunk.used += count;
    ++blocks_in_use_;
    return chunk.data + first * kSlotBytes;  // zero: wiped when released, zero when mapped
  }

  std::size_t chunks_in_use() const {
    std::size_t n = 0;
    for (const Chunk& chunk : chunks_) n += chunk.data != nullptr ? 1 : 0;
    return n;
  }

  Chunk* add_chunk() {
#if defined(TB_LOCKED_PAGES)
    // After a refusal, no new chunk until a chunk was given back: the limit has not moved.
    if (refused_ && bytes_locked_ >= locked_when_refused_) return nullptr;
    Chunk* free = nullptr;
    for (Chunk& chunk : chunks_) {
      if (chunk.data == nullptr) {
        free = &chunk;
        break;
      }
    }
    if (free == nullptr) return nullptr;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || page > kMaxSlots * kSlotBytes) return nullptr;
    const std::size_t data_bytes = (kChunkDataBytes + page - 1) / page * page;
    if (data_bytes > kMaxSlots * kSlotBytes) return nullptr;
    void* mapping =
        mmap(nullptr, data_bytes + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(mapping);
    std::uint8_t* data = bytes + page;
    if (mprotect(data, data_bytes, PROT_READ | PROT_WRITE) != 0 || mlock(data, data_bytes) != 0) {
      munmap(mapping, data_bytes + 2 * page);
      refused_ = true;
      locked_when_refused_ = bytes_locked_;
      return nullptr;
    }
#if defined(MADV_DONTDUMP)
    madvise(data, data_bytes, MADV_DONTDUMP);  // advice: nothing changes where it is not taken
#endif
    *free = Chunk{};
    free->mapping = bytes;
    free->data = data;
    free->slots = data_bytes / kSlotBytes;
    bytes_locked_ += data_bytes;
    page_ = page;
    return free;
#else
    return nullptr;
#endif
  }

  void remove_chunk(Chunk& chunk) {
#if defined(TB_LOCKED_PAGES)
    const std::size_t data_bytes = chunk.slots * kSlotBytes;
    munlock(chunk.data, data_bytes);
    munmap(chunk.mapping, data_bytes + 2 * page_);
    bytes_locked_ -= data_bytes;
    refused_ = false;
#endif
    chunk = Chunk{};
  }

  std::mutex mutex_;
  Chunk chunks_[kMaxChunks];
  // Without mmap (the WebAssembly page) these stay unused.
  [[maybe_unused]] std::size_t page_ = 0;
  std::size_t bytes_locked_ = 0;
  std::size_t fallbacks_ = 0;
  std::size_t blocks_in_use_ = 0;
  [[maybe_unused]] bool refused_ = false;
  [[maybe_unused]] std::size_t locked_when_refused_ = 0;
};

// Never destroyed: blocks may be released by the destructors of other static objects.
Pool& pool() {
  static Pool* const the_pool = new Pool;
  return *the_pool;
}

}  // namespace

void* allocate_secret(std::size_t size) {
  if (size > kLockedBlockLimit) return ::operator new(size);
  if (void* block = pool().allocate(size)) return block;
  void* block = ::operator new(size);
  std::memset(block, 0, size);
  return block;
}

void release_secret(void* data, std::size_t size) noexcept {
  if (data == nullptr) return;
  if (size <= kLockedBlockLimit && pool().release(data, size)) return;
  secure_wipe(data, size);
  ::operator delete(data);
}

LockedPageCounts locked_page_counts() noexcept { return pool().counts(); }

}  // namespace tindlebox
