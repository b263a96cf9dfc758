// Argon2id (RFC 9106) of this library: H0 and H' on libsodium's BLAKE2b, the compression G in
// one flavour per instruction set, and the segments of a slice on threads that live only for
// the call, as many as the lanes and the CPUs this process may run on allow. The key derivation
// calls it through kdf.h; tests and benchmarks use the options.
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

// The two versions of Argon2: 1.3, the current one, and 1.0, which overwrites blocks in later
// passes instead of XORing into them (only for that version's known answers).
inline constexpr std::uint32_t kVersion13 = 0x13;
inline constexpr std::uint32_t kVersion10 = 0x10;

// How G is computed. `automatic` takes the fastest flavour this CPU has.
enum class Flavour : std::uint8_t { automatic, portable, ssse3, avx2, neon, wasm128, avx512 };
inline constexpr Flavour kFlavours[] = {Flavour::portable, Flavour::ssse3, Flavour::avx2,
                                        Flavour::avx512,   Flavour::neon,  Flavour::wasm128};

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
  // Most threads to compute on, the calling one included; 0: one per lane, at most as many as
  // there are CPUs this process may run on (cpus_to_run_on). A thread with more than one lane
  // works on two of them at once. WebAssembly builds have no threads: there it is always one.
  std::uint32_t max_threads = 0;
  // nullptr: std::thread. Tests pass one that fails to see the calling thread take over, or
  // one that looks at the calling thread while the memory is in use.
  ThreadStarter start_thread = nullptr;
  std::uint32_t version = kVersion13;
  // How the memory's pages are asked for (Linux): as transparent huge pages (the reference
  // blocks are read at random all over the memory, and with small pages nearly every read
  // misses the TLB), the same and faulted in all at once before the fill (the default: the
  // steadiest times in tb_bench_steady_unlock_bench, alone and beside a program that
  // fragments memory), or as the kernel's default pages.
  enum class Pages : std::uint8_t { huge, huge_populated, small };
  Pages pages = Pages::huge_populated;
};

// The CPUs the calling thread may run on (its affinity mask, which the threads it starts
// inherit); 1 when that cannot be told.
std::uint32_t cpus_to_run_on();

// The lanes a thread takes at once when `threads` threads share `lanes` lanes: two, filled
// block by block in turn, when there are more lanes than threads; one otherwise, since with a
// thread per lane pairs would leave half of the threads idle.
std::uint32_t lanes_per_take(std::uint32_t threads, std::uint32_t lanes);

enum class Status : std::uint8_t {
  ok,
  bad_parameters,  // a length or cost outside what Argon2 defines, an unknown version or a
                   // flavour that cannot run here; nothing was allocated
  out_of_memory,   // the memory blocks could not be had
};

// Argon2id of `inputs` into `tag` (4 to 2^32 - 1 bytes). The memory (`memory_kib` rounded down
// to a multiple of 4 * lanes blocks) is obtained in one allocation before any block is computed,
// kept out of core dumps where the system allows, and wiped before it is released; the BLAKE2b
// states, H0 and the final XOR are wiped too. The password is read where it lies. `tag` is left
// untouched unless the result is ok.
Status hash(std::span<std::uint8_t> tag, const Inputs& inputs, const Argon2idCost& cost,
            const Options& options = {});

}  // namespace argon2
}  // namespace tindlebox
