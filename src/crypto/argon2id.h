// Argon2id (RFC 9106) of this library: H0 and H' on libsodium's BLAKE2b, the compression G in
// one flavour per instruction set, and the segments of a slice on threads that live only for
// the call. The key derivation calls it through kdf.h; tests and benchmarks use the options.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace tindlebox {

struct Argon2idCost {
  std::uint32_t memory_kib;
  std::uint32_t iterations;
  std::uint32_t lanes;
};

namespace argon2 {

// How G is computed. `automatic` takes the fastest flavour this CPU has.
enum class Flavour : std::uint8_t { automatic, portable, ssse3, avx2, neon, wasm128 };
inline constexpr Flavour kFlavours[] = {Flavour::portable, Flavour::ssse3, Flavour::avx2,
                                        Flavour::neon, Flavour::wasm128};

// Whether `flavour` is compiled in and this CPU can run it (`automatic` always can).
bool flavour_runs_here(Flavour flavour);
const char* flavour_name(Flavour flavour);
// The flavour `automatic` stands for on this CPU.
Flavour automatic_flavour();

struct Inputs {
  std::span<const std::uint8_t> password;
  std::span<const std::uint8_t> salt;
  std::span<const std::uint8_t> secret = {};
  std::span<const std::uint8_t> associated_data = {};
};

// Starts `thread` running `work`; false when no thread could be started (the caller then does
// the work itself).
using ThreadStarter = bool (*)(std::thread& thread, std::function<void()> work);

struct Options {
  Flavour flavour = Flavour::automatic;
  // Most threads to compute on, the calling one included; 0: one per lane, as many as the
  // hardware runs at once. WebAssembly builds have no threads: there it is always one.
  std::uint32_t max_threads = 0;
  // nullptr: std::thread. Tests pass one that fails to see the calling thread take over.
  ThreadStarter start_thread = nullptr;
  // 0x13; 0x10 (which overwrites blocks in later passes instead of XORing) only for the older
  // version's known answers.
  std::uint32_t version = 0x13;
};

enum class Status : std::uint8_t {
  ok,
  bad_parameters,  // a length or cost outside what Argon2 defines, an unknown version or a
                   // flavour that cannot run here; nothing was allocated
  out_of_memory,   // the memory blocks could not be had
};

// Argon2id of `inputs` into `tag` (4 to 2^32 - 1 bytes). The memory (`memory_kib` rounded down
// to a multiple of 4 * lanes blocks) is obtained in one allocation before any block is computed
// and wiped before it is released; the BLAKE2b states, H0 and the final XOR are wiped too. The
// password is read where it lies. `tag` is left untouched unless the result is ok.
Status hash(std::span<std::uint8_t> tag, const Inputs& inputs, const Argon2idCost& cost,
            const Options& options = {});

}  // namespace argon2
}  // namespace tindlebox
