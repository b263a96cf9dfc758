// Bionic's stack guard on arm64, for test programs that run an Android library on glibc: code
// built for Android reads it from thread-local slot 5 (TPIDR_EL0 + 40), where glibc has the
// start of the program's own thread-local block (the 16-byte thread control block comes first).
// This block is the program's only one, so its fourth word is that slot in every thread.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

__attribute__((used, aligned(16))) __thread uintptr_t tb_bionic_tls_slots[6] = {
    0, 0, 0, 0x00f0e1d2c3b4a596u, 0, 0};

__attribute__((constructor)) static void check_slot(void) {
  char* thread_pointer = __builtin_thread_pointer();
  if ((void*)(thread_pointer + 40) != (void*)&tb_bionic_tls_slots[3]) {
    fprintf(stderr, "stack_guard_slot: TPIDR_EL0 + 40 is not the guard's slot (%p, %p)\n",
            (void*)(thread_pointer + 40), (void*)&tb_bionic_tls_slots[3]);
    abort();
  }
}
