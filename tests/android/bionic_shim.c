// Bionic's ABI on glibc, for running the Android libraries on Linux (tests only): built as
// libc.so, libm.so and libdl.so, the names an Android library needs, and preloaded, so that the
// Android library's unversioned references find these first while every glibc program's
// versioned ones pass them by (all exports carry the version TB_BIONIC, see bionic_shim.map).
// What it maps: bionic-only names (__errno, __assert2, android_set_abort_message,
// __gnu_strerror_r, dl_unwind_find_exidx), bionic's sysconf numbers, fstat's struct on 32-bit
// ARM and, on the ARM ABIs, bionic's mutexes and condition variables (4 bytes on 32-bit ARM),
// which hold a pointer to a glibc one here. The rest of what the libraries import has the same
// name, arguments and layout in both C libraries.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define SHIM __attribute__((visibility("default")))

SHIM int* __errno(void) { return __errno_location(); }

SHIM void __assert2(const char* file, int line, const char* function, const char* expression) {
  fprintf(stderr, "%s:%d: %s: assertion \"%s\" failed\n", file, line, function, expression);
  abort();
}

SHIM void android_set_abort_message(const char* message) {
  fprintf(stderr, "abort message: %s\n", message);
}

SHIM char* __gnu_strerror_r(int error, char* buffer, size_t size) {
  return strerror_r(error, buffer, size);
}

// Bionic's _SC_ numbers (bits/sysconf.h) and glibc's for the same question.
static const struct {
  int bionic, glibc;
} kSysconf[] = {
    {0x0000, _SC_ARG_MAX},          {0x0006, _SC_CLK_TCK},          {0x000b, _SC_OPEN_MAX},
    {0x0026, _SC_IOV_MAX},          {0x0027, _SC_PAGESIZE},         {0x0028, _SC_PAGE_SIZE},
    {0x004c, _SC_THREAD_STACK_MIN}, {0x0060, _SC_NPROCESSORS_CONF}, {0x0061, _SC_NPROCESSORS_ONLN},
    {0x0062, _SC_PHYS_PAGES},       {0x0063, _SC_AVPHYS_PAGES},     {0x0064, _SC_MONOTONIC_CLOCK},
};

SHIM long sysconf(int name) {
  static long (*glibc_sysconf)(int);
  if (glibc_sysconf == NULL) glibc_sysconf = (long (*)(int))dlsym(RTLD_NEXT, "sysconf");
  for (size_t i = 0; i < sizeof kSysconf / sizeof kSysconf[0]; ++i) {
    if (kSysconf[i].bionic == name) return glibc_sysconf(kSysconf[i].glibc);
  }
  // Loud, so that a test relying on an unmapped number shows why it fails.
  fprintf(stderr, "bionic shim: sysconf(%#x) is not mapped\n", name);
  errno = EINVAL;
  return -1;
}

#if defined(__arm__)
// Bionic's fstat on 32-bit ARM fills the kernel's struct stat64, which is glibc's struct stat64.
SHIM int fstat(int fd, struct stat* status) { return fstat64(fd, (struct stat64*)status); }

// The unwinder's question on 32-bit ARM: the exception index table of the object holding pc.
struct exidx_query {
  uintptr_t pc;
  uintptr_t table;
  int count;
};
static int find_exidx(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct exidx_query* query = data;
  const ElfW(Phdr)* exidx = NULL;
  int inside = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* p = &info->dlpi_phdr[i];
    uintptr_t start = info->dlpi_addr + p->p_vaddr;
    if (p->p_type == PT_LOAD && query->pc >= start && query->pc < start + p->p_memsz) inside = 1;
    if (p->p_type == PT_ARM_EXIDX) exidx = p;
  }
  if (!inside || exidx == NULL) return 0;
  query->table = info->dlpi_addr + exidx->p_vaddr;
  query->count = (int)(exidx->p_memsz / 8);
  return 1;
}
SHIM uintptr_t dl_unwind_find_exidx(uintptr_t pc, int* count) {
  struct exidx_query query = {pc, 0, 0};
  dl_iterate_phdr(find_exidx, &query);
  *count = query.count;
  return query.table;
}
#endif

#if defined(__arm__) || defined(__aarch64__)
// Bionic's pthread_mutex_t is 4 bytes on 32-bit ARM and 40 on arm64, glibc's 24 and 48: the
// first word of bionic's holds a pointer to a glibc object, made on first use (a static
// initializer leaves a small kind number there: 0 normal, 0x4000 recursive, 0x8000 error check).
typedef struct {
  uintptr_t word;
} bionic_object;

#define REAL(name) real_##name
#define LOOKUP(name) \
  (REAL(name) ? REAL(name) : (REAL(name) = (__typeof__(REAL(name)))dlsym(RTLD_NEXT, #name)))
static int (*REAL(pthread_mutex_init))(pthread_mutex_t*, const pthread_mutexattr_t*);
static int (*REAL(pthread_mutex_lock))(pthread_mutex_t*);
static int (*REAL(pthread_mutex_trylock))(pthread_mutex_t*);
static int (*REAL(pthread_mutex_unlock))(pthread_mutex_t*);
static int (*REAL(pthread_mutex_destroy))(pthread_mutex_t*);
static int (*REAL(pthread_cond_init))(pthread_cond_t*, const pthread_condattr_t*);
static int (*REAL(pthread_cond_wait))(pthread_cond_t*, pthread_mutex_t*);
static int (*REAL(pthread_cond_timedwait))(pthread_cond_t*, pthread_mutex_t*,
                                           const struct timespec*);
static int (*REAL(pthread_cond_signal))(pthread_cond_t*);
static int (*REAL(pthread_cond_broadcast))(pthread_cond_t*);
static int (*REAL(pthread_cond_destroy))(pthread_cond_t*);

static pthread_mutex_t* make_mutex(uintptr_t kind, const pthread_mutexattr_t* attr) {
  pthread_mutex_t* m = malloc(sizeof *m);
  if (m == NULL) abort();
  pthread_mutexattr_t kind_attr;
  if (attr == NULL && kind != 0) {
    pthread_mutexattr_init(&kind_attr);
    pthread_mutexattr_settype(&kind_attr,
                              kind == 0x4000 ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_ERRORCHECK);
    attr = &kind_attr;
  }
  LOOKUP(pthread_mutex_init)(m, attr);
  return m;
}
static pthread_mutex_t* mutex_of(void* object) {
  uintptr_t* word = &((bionic_object*)object)->word;
  uintptr_t have = __atomic_load_n(word, __ATOMIC_ACQUIRE);
  if (have > 0xffff) return (pthread_mutex_t*)have;
  pthread_mutex_t* made = make_mutex(have, NULL);
  if (__atomic_compare_exchange_n(word, &have, (uintptr_t)made, 0, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return made;
  LOOKUP(pthread_mutex_destroy)(made);
  free(made);
  return (pthread_mutex_t*)have;
}
static pthread_cond_t* cond_of(void* object) {
  uintptr_t* word = &((bionic_object*)object)->word;
  uintptr_t have = __atomic_load_n(word, __ATOMIC_ACQUIRE);
  if (have != 0) return (pthread_cond_t*)have;
  pthread_cond_t* made = malloc(sizeof *made);
  if (made == NULL) abort();
  LOOKUP(pthread_cond_init)(made, NULL);
  if (__atomic_compare_exchange_n(word, &have, (uintptr_t)made, 0, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return made;
  LOOKUP(pthread_cond_destroy)(made);
  free(made);
  return (pthread_cond_t*)have;
}

SHIM int pthread_mutex_init(pthread_mutex_t* m, const pthread_mutexattr_t* attr) {
  ((bionic_object*)m)->word = (uintptr_t)make_mutex(0, attr);
  return 0;
}
SHIM int pthread_mutex_lock(pthread_mutex_t* m) { return LOOKUP(pthread_mutex_lock)(mutex_of(m)); }
SHIM int pthread_mutex_trylock(pthread_mutex_t* m) {
  return LOOKUP(pthread_mutex_trylock)(mutex_of(m));
}
SHIM int pthread_mutex_unlock(pthread_mutex_t* m) {
  return LOOKUP(pthread_mutex_unlock)(mutex_of(m));
}
SHIM int pthread_mutex_destroy(pthread_mutex_t* m) {
  uintptr_t have = ((bionic_object*)m)->word;
  if (have > 0xffff) {
    LOOKUP(pthread_mutex_destroy)((pthread_mutex_t*)have);
    free((void*)have);
  }
  ((bionic_object*)m)->word = 0;
  return 0;
}
SHIM int pthread_cond_init(pthread_cond_t* c, const pthread_condattr_t* attr) {
  pthread_cond_t* made = malloc(sizeof *made);
  if (made == NULL) abort();
  LOOKUP(pthread_cond_init)(made, attr);
  ((bionic_object*)c)->word = (uintptr_t)made;
  return 0;
}
SHIM int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  return LOOKUP(pthread_cond_wait)(cond_of(c), mutex_of(m));
}
SHIM int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) {
  return LOOKUP(pthread_cond_timedwait)(cond_of(c), mutex_of(m), t);
}
SHIM int pthread_cond_signal(pthread_cond_t* c) { return LOOKUP(pthread_cond_signal)(cond_of(c)); }
SHIM int pthread_cond_broadcast(pthread_cond_t* c) {
  return LOOKUP(pthread_cond_broadcast)(cond_of(c));
}
SHIM int pthread_cond_destroy(pthread_cond_t* c) {
  uintptr_t have = ((bionic_object*)c)->word;
  if (have != 0) {
    LOOKUP(pthread_cond_destroy)((pthread_cond_t*)have);
    free((void*)have);
  }
  ((bionic_object*)c)->word = 0;
  return 0;
}
#endif
