// Memory for the library's small secrets (keys, the typed password and phrase, a revealed word)
// in pages taken from the system, locked against swapping (mlock), advised out of core dumps
// (MADV_DONTDUMP) and kept between two inaccessible guard pages. When the system refuses to lock
// more (an Android app may lock about 64 KiB) a request is served from ordinary memory instead,
// which is wiped all the same when it is released: the call never fails for want of locked
// pages. Requests larger than kLockedBlockLimit (the Argon2id memory, a payload) are ordinary
// memory from the start. Safe to call from any thread.
#pragma once

#include <cstddef>

namespace tindlebox {

inline constexpr std::size_t kLockedBlockLimit = 4096;

// `size` bytes, zeroed when `size` is at most kLockedBlockLimit (a larger block is left as the
// allocator gives it: its owner fills it anyway); throws std::bad_alloc only when no memory of
// any kind is left.
void* allocate_secret(std::size_t size);

// Wipes the `size` bytes at `data` (as allocate_secret gave them) and releases them.
void release_secret(void* data, std::size_t size) noexcept;

struct LockedPageCounts {
  std::size_t bytes_locked = 0;   // pages locked by the pool now
  std::size_t fallbacks = 0;      // requests served from ordinary memory since the start
  std::size_t blocks_in_use = 0;  // blocks of the pool handed out and not yet released
};

LockedPageCounts locked_page_counts() noexcept;

}  // namespace tindlebox
