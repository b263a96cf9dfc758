// Preloaded into a child JVM of the suite (LD_PRELOAD): while the file named by the environment
// variable TB_FAIL_PLATFORM exists, the getrandom system call fails with EIO and every aligned
// allocation of 1 GiB or more fails. So the library's unavailable random source and Argon2id's
// memory that cannot be had are reached through Java, in the shipped library, without a seam.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::size_t kRefused = std::size_t{1} << 30;

bool failing() {
  const char* flag = std::getenv("TB_FAIL_PLATFORM");
  return flag != nullptr && access(flag, F_OK) == 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Exported in spite of the hidden default of this build: the preload must interpose them.
extern "C" {

__attribute__((visibility("default"))) long syscall(long number, ...) noexcept {
  va_list list;
  va_start(list, number);
  long a[6];
  for (long& argument : a) argument = va_arg(list, long);
  va_end(list);
  if (number == SYS_getrandom && failing()) {
    errno = EIO;
    return -1;
  }
  static const auto real = next<long (*)(long, ...)>("syscall");
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment,
                                                           std::size_t size) noexcept {
  if (size >= kRefused && failing()) {
    errno = ENOMEM;
    return nullptr;
  }
  static const auto real = next<void* (*)(std::size_t, std::size_t)>("aligned_alloc");
  return real(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment,
                                                          std::size_t size) noexcept {
  if (size >= kRefused && failing()) return ENOMEM;
  static const auto real = next<int (*)(void**, std::size_t, std::size_t)>("posix_memalign");
  return real(out, alignment, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment,
                                                      std::size_t size) noexcept {
  if (size >= kRefused && failing()) {
    errno = ENOMEM;
    return nullptr;
  }
  static const auto real = next<void* (*)(std::size_t, std::size_t)>("memalign");
  return real(alignment, size);
}

}  // extern "C"
