// Huge pages were tried for the file as well: read back to back they halve the cost of the
// read, but on a virtual machine whose host takes freed memory back, a run after a pause waits
// for the host to back each fresh huge page again, and is then slower than with small pages.
#include "cli/file_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tindlebox::cli {
namespace {

// Below this an allocation comes from the heap; from it on, it is a mapping of its own.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

std::size_t mapped_size(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocate_file_memory(std::size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes);
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  const std::size_t size = mapped_size(bytes);
  void* const memory =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_POPULATE_WRITE)
  // All pages faulted in by one call rather than one fault each as read() reaches them; on a
  // kernel without it, that is what happens instead.
  ::madvise(memory, size, MADV_POPULATE_WRITE);
#endif
  return memory;
}

void release_file_memory(void* memory, std::size_t bytes) noexcept {
  if (bytes < kMappedFrom) {
    ::operator delete(memory);
    return;
  }
  ::munmap(memory, mapped_size(bytes));
}

}  // namespace tindlebox::cli
