// Memory for a vault file read whole: a large one is a private anonymous mapping of its own,
// faulted in at once and never zero-filled before read() fills it. In a std::vector, a 64 MiB
// file first cost a memset of 16 384 fresh pages, each a page fault of its own. It stays a
// copy: another program that changes the file cannot change these bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tindlebox::cli {

// `bytes` of memory (std::bad_alloc when there is none); handed back with release_file_memory
// and the same size.
void* allocate_file_memory(std::size_t bytes);
void release_file_memory(void* memory, std::size_t bytes) noexcept;

// An allocator over that memory whose value-less construct() leaves a byte as it is: resize()
// writes nothing, so the read is the first touch of each page.
template <class T>
class FileAllocator {
 public:
  using value_type = T;
  FileAllocator() = default;
  template <class U>
  explicit FileAllocator(const FileAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(allocate_file_memory(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) noexcept { release_file_memory(memory, n * sizeof(T)); }

  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const FileAllocator&, const FileAllocator&) { return true; }
};

// The bytes of a vault file as read.
using FileBytes = std::vector<std::uint8_t, FileAllocator<std::uint8_t>>;

}  // namespace tindlebox::cli
