// fill_random: getrandom(2) in large chunks, /dev/urandom only on kernels without the call; in
// a browser's WebAssembly module, crypto.getRandomValues.
// getrandom is called through syscall(2): Android's C library has the wrapper only from API 28
// on, the system call itself since Linux 3.17. libsodium's randombytes_buf is not used because
// it goes through a small stream buffer and is about half as fast for the 64 MiB of padding
// that the largest vault needs. Test builds (TB_TEST_SEAM) let a test replace the source.
#include "platform/random.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>

#include "platform/wipe.h"

#if TB_TEST_SEAM
#include <atomic>

#include "platform/test_seam.h"
#endif

namespace tindlebox {
namespace {

#if TB_TEST_SEAM
std::atomic<test_seam::RandomSource*> g_random_source{nullptr};
#endif

#if defined(__EMSCRIPTEN__)

// crypto.getRandomValues of the page or worker the module runs in, 65536 bytes a call (its
// limit), straight into the module's memory; 0 when it is missing or throws. Emscripten's own
// getentropy would abort the module instead of reporting the failure. The body is JavaScript,
// kept from clang-format, which would split its !== in two.
// clang-format off
EM_JS(int, tb_fill_from_browser, (std::uint8_t* out, std::size_t size), {
  try {
    const source = globalThis.crypto;
    if (!source || typeof source.getRandomValues !== "function") return 0;
    for (let done = 0; done < size; done += 65536) {
      source.getRandomValues(HEAPU8.subarray(out + done, out + Math.min(size, done + 65536)));
    }
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

bool fill_from_os(std::uint8_t* out, std::size_t size) {
  return size == 0 || tb_fill_from_browser(out, size) == 1;
}

#else

// Largest request the kernel serves in one getrandom call.
constexpr std::size_t kChunk = 32u * 1024u * 1024u - 1u;

bool fill_from_urandom(std::uint8_t* out, std::size_t size) {
  int fd;
  do {
    fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    ssize_t n = ::read(fd, out, size < kChunk ? size : kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

// One getrandom call; -1 with errno ENOSYS where the headers or the kernel lack it.
long getrandom_call(std::uint8_t* out, std::size_t size) {
#ifdef SYS_getrandom
  return ::syscall(SYS_getrandom, out, size, 0u);
#else
  static_cast<void>(out);
  static_cast<void>(size);
  errno = ENOSYS;
  return -1;
#endif
}

bool fill_from_os(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    const long n = getrandom_call(out, size < kChunk ? size : kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSYS) return fill_from_urandom(out, size);
      return false;
    }
    if (n == 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

#endif  // __EMSCRIPTEN__

}  // namespace

Result<void> fill_random(std::span<std::uint8_t> out) {
#if TB_TEST_SEAM
  if (auto* source = g_random_source.load(std::memory_order_acquire)) {
    Result<void> result = source->fill(out);
    if (!result.ok()) secure_wipe(out.data(), out.size());
    return result;
  }
#endif
  if (!fill_from_os(out.data(), out.size())) {
    secure_wipe(out.data(), out.size());
    return CoreError::RandomUnavailable();
  }
  return {};
}

#if TB_TEST_SEAM
namespace test_seam {
void set_random_source(RandomSource* source) {
  g_random_source.store(source, std::memory_order_release);
}
}  // namespace test_seam
#endif

}  // namespace tindlebox
