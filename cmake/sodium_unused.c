/* Stand-ins for the parts of libsodium that cmake/third_party.cmake does not compile: sodium_init
 * asks each primitive to pick its fastest implementation, and these primitives (Argon2, Curve25519,
 * Salsa20) are never called by the core. Weak, so a program that links libsodium's own Argon2 as
 * well (the benchmarks compare against it) gets the real one. */
#include "private/implementations.h"

__attribute__((weak)) int _crypto_pwhash_argon2_pick_best_implementation(void) { return 0; }
__attribute__((weak)) int _crypto_scalarmult_curve25519_pick_best_implementation(void) { return 0; }
__attribute__((weak)) int _crypto_stream_salsa20_pick_best_implementation(void) { return 0; }
