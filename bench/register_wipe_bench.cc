// What clearing the vector registers adds to each call that handles a secret, beside an empty
// out-of-line call.
#include <benchmark/benchmark.h>

#include "platform/register_wipe.h"

namespace {

void BM_WipeVectorRegisters(benchmark::State& state) {
  for (auto _ : state) tindlebox::wipe_vector_registers();
}
BENCHMARK(BM_WipeVectorRegisters);

// The same loop around an empty out-of-line call, for the call's own share.
[[gnu::noinline]] void nothing() { asm volatile(""); }

void BM_EmptyCall(benchmark::State& state) {
  for (auto _ : state) nothing();
}
BENCHMARK(BM_EmptyCall);

}  // namespace
