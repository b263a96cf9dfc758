// Preloaded into a JVM (LD_PRELOAD): looks into every block the process frees or moves away
// from with realloc, and counts those that still hold a recovery key text: "TBRK-" followed by
// at least 40 characters of the key's alphabet. The JVM allocates its own native buffers (the
// bytes GetStringUTFChars hands out among them) with malloc, so whatever it frees unwiped shows
// up here. At exit it prints "free_watch: N of M freed blocks held a recovery key text".
#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using FreeFunction = void (*)(void*);
using ReallocFunction = void* (*)(void*, std::size_t);

std::atomic<FreeFunction> g_free{nullptr};
std::atomic<ReallocFunction> g_realloc{nullptr};
std::atomic<long> g_held{0};
std::atomic<long> g_freed{0};

bool is_key_character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7') || c == '-';
}

bool holds_key(const void* block) {
  const std::size_t size = malloc_usable_size(const_cast<void*>(block));
  const auto* bytes = static_cast<const unsigned char*>(block);
  const unsigned char* end = bytes + size;
  for (const unsigned char* p = bytes; p < end;) {
    const void* found = memmem(p, static_cast<std::size_t>(end - p), "TBRK-", 5);
    if (found == nullptr) return false;
    const auto* q = static_cast<const unsigned char*>(found) + 5;
    std::size_t run = 0;
    while (q + run < end && is_key_character(q[run])) ++run;
    if (run >= 40) return true;
    p = q;
  }
  return false;
}

FreeFunction real_free() {
  FreeFunction f = g_free.load();
  if (f == nullptr) {
    f = reinterpret_cast<FreeFunction>(dlsym(RTLD_NEXT, "free"));
    g_free.store(f);
  }
  return f;
}

ReallocFunction real_realloc() {
  ReallocFunction f = g_realloc.load();
  if (f == nullptr) {
    f = reinterpret_cast<ReallocFunction>(dlsym(RTLD_NEXT, "realloc"));
    g_realloc.store(f);
  }
  return f;
}

__attribute__((constructor)) void resolve() {
  real_free();
  real_realloc();
}

__attribute__((destructor)) void report() {
  std::fprintf(stderr, "free_watch: %ld of %ld freed blocks held a recovery key text\n",
               g_held.load(), g_freed.load());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void free(void* block) {
  if (block == nullptr) return;
  g_freed.fetch_add(1, std::memory_order_relaxed);
  if (holds_key(block)) g_held.fetch_add(1);
  real_free()(block);
}

extern "C" __attribute__((visibility("default"))) void* realloc(void* block, std::size_t size) {
  const bool held = block != nullptr && holds_key(block);
  void* moved = real_realloc()(block, size);
  if (block != nullptr && moved != block && (moved != nullptr || size == 0)) {
    g_freed.fetch_add(1, std::memory_order_relaxed);
    if (held) g_held.fetch_add(1);
  }
  return moved;
}
