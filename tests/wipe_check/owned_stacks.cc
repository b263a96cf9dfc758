// Stacks from mmap (zero-filled, never reused), handed to pthread_create with
// pthread_attr_setstack; released only after they have been searched. This file's
// pthread_create stands in for glibc's (the executable exports it, as the scanner does malloc):
// while an operation runs, every thread started without attributes (as std::thread starts
// them, Argon2id's helpers among them) gets such a stack too. Each thread's vector registers
// are read as its work returns and searched with its stack; the operation's thread first sets
// them to a filler, so that it begins without what the test's own thread left there.
#include "wipe_check/owned_stacks.h"

#include <alloca.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>

#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/vector_registers.h"

namespace tindlebox::wipe_check {
namespace {

constexpr std::size_t kStackBytes = 1024 * 1024;

struct OwnedStack {
  std::uint8_t* base = nullptr;
  std::string name;
  std::unique_ptr<VectorFile> registers;  // as the thread's work returned
  std::string thread;
};

std::mutex g_mutex;
std::vector<OwnedStack> g_helper_stacks;
// While set, a thread started without attributes (as std::thread starts them) gets an owned
// stack.
std::atomic<bool> g_owning_new_threads{false};

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate glibc_pthread_create() {
  static const auto real = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return real;
}

void keep_helper_stack(std::uint8_t* stack, const char* kind,
                       std::unique_ptr<VectorFile> registers) {
  std::lock_guard lock(g_mutex);
  const std::string number = std::to_string(g_helper_stacks.size() + 1);
  g_helper_stacks.push_back(
      {stack, std::string(kind) + " " + number, std::move(registers), "thread " + number});
}

[[noreturn]] void failed(const char* what) {
  std::fprintf(stderr, "owned stacks: %s\n", what);
  std::abort();
}

std::uint8_t* new_stack() {
  void* base = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  return base == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(base);
}

// Room between the thread's entry and the work, so that what runs on the stack once the work
// is done (releasing it, glibc ending the thread) stays above the frames the work left behind.
constexpr std::size_t kHeadroomBytes = 64 * 1024;

// The registers are read right as `start` returns, before anything else of the test runs.
[[gnu::noinline]] void* run_far_down(void* (*start)(void*), void* arg, VectorFile& registers) {
  void* headroom = alloca(kHeadroomBytes);
  asm volatile("" : : "r"(headroom) : "memory");
  void* const result = start(arg);
  read_vector_registers(registers);
  return result;
}

void* call_job(void* job) {
  (*static_cast<std::function<void()>*>(job))();
  return nullptr;
}

struct Job {
  std::function<void()> work;
  VectorFile* registers;
};

void* run_job(void* job) {
  fill_vector_registers();
  std::unique_ptr<Job> owned(static_cast<Job*>(job));
  return run_far_down(call_job, &owned->work, *owned->registers);
}

// A thread's own start routine and argument, run far down its stack.
struct Start {
  void* (*routine)(void*);
  void* arg;
  VectorFile* registers;
};

void* run_start(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  return run_far_down(s.routine, s.arg, *s.registers);
}

// Starts `work` on a thread over `stack`; false when it could not be started.
bool launch(std::uint8_t* stack, std::function<void()> work, VectorFile& registers, pthread_t& id) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  auto* job = new Job{std::move(work), &registers};
  const bool started = pthread_attr_setstack(&attr, stack, kStackBytes) == 0 &&
                       glibc_pthread_create()(&id, &attr, run_job, job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) delete job;
  return started;
}

// Looks into `stack` (the part the thread wrote: the stack grows down) and its registers, and
// unmaps it.
void search(const OwnedStack& stack, StackReport& report) {
  // From the page of the lowest byte written (the secret may begin with zeros) up.
  std::size_t low = 0;
  while (low < kStackBytes && stack.base[low] == 0) ++low;
  low -= low % 4096;
  const std::span<const std::uint8_t> used(stack.base + low, kStackBytes - low);
  ++report.stacks;
  for (std::string& line : secrets_in(used, stack.name)) report.findings.push_back(std::move(line));
  if (stack.registers) {
    const std::string where = "the vector registers (" + std::string(vector_file_name()) + ") of " +
                              stack.thread + " as its work returned";
    for (std::string& line : secrets_in(stack.registers->used(), where)) {
      report.findings.push_back(std::move(line));
    }
  }
  munmap(stack.base, kStackBytes);
}

}  // namespace

StackReport scan_stacks_of(const std::function<void()>& operation) {
  OwnedStack own{new_stack(), "the operation's stack", std::make_unique<VectorFile>(),
                 "the operation's thread"};
  if (own.base == nullptr) failed("no memory for a stack");
  pthread_t id;
  g_owning_new_threads = true;
  if (!launch(own.base, operation, *own.registers, id)) {
    failed("the operation's thread did not start");
  }
  pthread_join(id, nullptr);
  g_owning_new_threads = false;

  StackReport report;
  search(own, report);
  std::vector<OwnedStack> helpers;
  {
    std::lock_guard lock(g_mutex);
    helpers.swap(g_helper_stacks);
  }
  for (const OwnedStack& helper : helpers) search(helper, report);
  return report;
}

::testing::AssertionResult nothing_left_on(const StackReport& report) {
  if (report.findings.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  constexpr std::size_t kShown = 40;
  failure << report.findings.size() << " secret(s) left on a stack:";
  for (std::size_t i = 0; i < std::min(kShown, report.findings.size()); ++i) {
    failure << "\n  " << report.findings[i];
  }
  if (report.findings.size() > kShown) failure << "\n  and more";
  return failure;
}

}  // namespace tindlebox::wipe_check

using tindlebox::wipe_check::g_owning_new_threads;
using tindlebox::wipe_check::glibc_pthread_create;

// A thread started without attributes while an operation runs gets an owned stack, looked
// into with the operation's; any other goes to glibc as it is.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                     const pthread_attr_t* attr,
                                                                     void* (*start)(void*),
                                                                     void* arg) {
  if (attr != nullptr || !g_owning_new_threads.load()) {
    return glibc_pthread_create()(thread, attr, start, arg);
  }
  std::uint8_t* stack = tindlebox::wipe_check::new_stack();
  if (stack == nullptr) return EAGAIN;
  pthread_attr_t owned;
  int result = pthread_attr_init(&owned);
  if (result == 0) {
    result = pthread_attr_setstack(&owned, stack, tindlebox::wipe_check::kStackBytes);
  }
  auto registers = std::make_unique<tindlebox::wipe_check::VectorFile>();
  auto* far_down = new tindlebox::wipe_check::Start{start, arg, registers.get()};
  if (result == 0) {
    result = glibc_pthread_create()(thread, &owned, tindlebox::wipe_check::run_start, far_down);
  }
  pthread_attr_destroy(&owned);
  if (result != 0) {
    delete far_down;
    munmap(stack, tindlebox::wipe_check::kStackBytes);
    return result;
  }
  tindlebox::wipe_check::keep_helper_stack(stack, "thread stack", std::move(registers));
  return 0;
}
