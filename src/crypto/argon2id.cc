// Argon2id as RFC 9106 defines it: H0 over the parameters and inputs, the first two blocks of
// each lane from H', then passes of four slices in which every lane fills one segment, the
// reference block found by data-independent addresses in the first half of the first pass and
// by the previous block after that, and finally H' over the XOR of the lanes' last blocks.
// The segments of a slice depend only on earlier slices, so they run on several threads; the
// threads meet at the end of each slice.
#include "crypto/argon2id.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "crypto/argon2_blocks.h"
#include "crypto/sodium.h"
#include "platform/wipe.h"

namespace tindlebox::argon2 {
namespace {

constexpr std::uint32_t kSlices = 4;
constexpr std::uint32_t kAddressesPerBlock = 128;
constexpr std::uint32_t kArgon2idType = 2;
constexpr std::uint32_t kMaxLanes = (1u << 24) - 1;
constexpr std::uint32_t kMinTagBytes = 4;
constexpr std::uint32_t kMinSaltBytes = 8;
constexpr std::size_t kMaxLength = 0xFFFFFFFFu;

void store_u32_le(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The block's words as bytes in little-endian order and back (a no-op on little-endian CPUs).
void words_to_little_endian(Block& block) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::uint64_t& w : block.words) w = __builtin_bswap64(w);
  }
}

// libsodium's BLAKE2b final leaves the whole hash in a buffer of its stack frame: a call with a
// larger frame overwrites it.
[[gnu::noinline]] void wipe_blake2b_final_frame() {
  unsigned char frame[1024];
  secure_wipe(frame, sizeof frame);
}

// BLAKE2b with an output of 1 to 64 bytes; the state is wiped when it goes, and so is the copy
// of the output that libsodium's final leaves behind.
class Blake2b {
 public:
  explicit Blake2b(std::size_t out_bytes) : out_bytes_(out_bytes) {
    crypto_generichash_blake2b_init(&state_, nullptr, 0, out_bytes);
  }
  ~Blake2b() { secure_wipe(&state_, sizeof state_); }
  Blake2b(const Blake2b&) = delete;
  Blake2b& operator=(const Blake2b&) = delete;

  void update(const std::uint8_t* data, std::size_t size) {
    if (size != 0) crypto_generichash_blake2b_update(&state_, data, size);
  }
  void update(std::span<const std::uint8_t> data) { update(data.data(), data.size()); }
  void update_u32(std::uint32_t v) {
    std::uint8_t le[4];
    store_u32_le(le, v);
    update(le, sizeof le);
  }
  // With the length first, as H0 takes each input.
  void update_sized(std::span<const std::uint8_t> data) {
    update_u32(static_cast<std::uint32_t>(data.size()));
    update(data);
  }
  void final(std::uint8_t* out) {
    crypto_generichash_blake2b_final(&state_, out, out_bytes_);
    wipe_blake2b_final_frame();
  }

 private:
  crypto_generichash_blake2b_state state_;
  std::size_t out_bytes_;
};

// H'^T(input): BLAKE2b directly up to 64 bytes; beyond, a chain of 64-byte hashes of which the
// first halves are the output, closed by one hash of the remaining length.
void variable_hash(std::uint8_t* out, std::uint32_t out_bytes,
                   std::span<const std::uint8_t> input) {
  if (out_bytes <= 64) {
    Blake2b h(out_bytes);
    h.update_u32(out_bytes);
    h.update(input);
    h.final(out);
    return;
  }
  std::uint8_t v[64];
  {
    Blake2b h(64);
    h.update_u32(out_bytes);
    h.update(input);
    h.final(v);
  }
  std::memcpy(out, v, 32);
  std::uint32_t done = 32;
  while (out_bytes - done > 64) {
    Blake2b h(64);
    h.update(v, sizeof v);
    h.final(v);
    std::memcpy(out + done, v, 32);
    done += 32;
  }
  Blake2b h(out_bytes - done);
  h.update(v, sizeof v);
  h.final(out + done);
  secure_wipe(v, sizeof v);
}

// The shape of one computation, the same for every thread.
struct Geometry {
  Block* memory;
  std::uint32_t lanes;
  std::uint32_t lane_blocks;     // q: columns
  std::uint32_t segment_blocks;  // q / 4
  std::uint32_t memory_blocks;   // m' = lanes * q
  std::uint32_t passes;
  std::uint32_t version;
  BlockFunctions functions;
};

// One segment: the blocks of `lane` in `slice` of `pass`.
void compute_segment(const Geometry& g, std::uint32_t pass, std::uint32_t slice,
                     std::uint32_t lane) {
  const bool independent = pass == 0 && slice < 2;
  const std::uint32_t first = pass == 0 && slice == 0 ? 2 : 0;
  Block* const lane_start = g.memory + static_cast<std::size_t>(lane) * g.lane_blocks;

  // The addresses of the data-independent part: G(0, G(0, input)) with a counter in the input,
  // 128 of them per counter value. They depend on public values only.
  Block zero{};
  Block input{};
  Block scratch;
  Block addresses;
  auto next_addresses = [&] {
    ++input.words[6];
    g.functions.compress(scratch, zero, input);
    g.functions.compress(addresses, zero, scratch);
  };
  if (independent) {
    input.words[0] = pass;
    input.words[1] = lane;
    input.words[2] = slice;
    input.words[3] = g.memory_blocks;
    input.words[4] = g.passes;
    input.words[5] = kArgon2idType;
    // The first segment begins at its third block; its first address block is made all the
    // same (the addresses of blocks 0 and 1 go unused).
    if (first != 0) next_addresses();
  }

  // Where the reference window begins: the lane's start in the first pass, otherwise the
  // segment after this one (wrapping round at the lane's end).
  const std::uint32_t window_start =
      pass == 0 ? 0 : ((slice + 1) * g.segment_blocks) % g.lane_blocks;
  const bool overwrite = pass == 0 || g.version == 0x10;
  std::uint32_t column = slice * g.segment_blocks + first;
  std::uint32_t previous = column == 0 ? g.lane_blocks - 1 : column - 1;

  for (std::uint32_t index = first; index < g.segment_blocks; ++index, ++column) {
    std::uint64_t pseudo_random;
    if (independent) {
      if (index % kAddressesPerBlock == 0) next_addresses();
      pseudo_random = addresses.words[index % kAddressesPerBlock];
    } else {
      pseudo_random = lane_start[previous].words[0];
    }
    const auto j1 = static_cast<std::uint32_t>(pseudo_random);
    const auto j2 = static_cast<std::uint32_t>(pseudo_random >> 32);
    const std::uint32_t ref_lane = pass == 0 && slice == 0 ? lane : j2 % g.lanes;

    // The blocks the reference may be taken from: the finished segments of the window, and in
    // the own lane also the blocks of this segment before the previous one; another lane's
    // last finished block is left out while this segment has not begun.
    std::uint32_t window;
    const std::uint32_t finished =
        pass == 0 ? slice * g.segment_blocks : g.lane_blocks - g.segment_blocks;
    if (ref_lane == lane) {
      window = finished + index - 1;
    } else {
      window = finished - (index == 0 ? 1 : 0);
    }
    const std::uint64_t x = (static_cast<std::uint64_t>(j1) * j1) >> 32;
    const std::uint64_t y = (static_cast<std::uint64_t>(window) * x) >> 32;
    const auto offset = static_cast<std::uint32_t>(window - 1 - y);
    const std::uint32_t ref_column = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(window_start) + offset) % g.lane_blocks);

    const Block& ref = g.memory[static_cast<std::size_t>(ref_lane) * g.lane_blocks + ref_column];
    if (overwrite) {
      g.functions.compress(lane_start[column], lane_start[previous], ref);
    } else {
      g.functions.compress_xor(lane_start[column], lane_start[previous], ref);
    }
    previous = column;
  }
}

// Where the threads meet after each slice, and the lanes they take in between. The last to
// arrive hands out the lanes afresh for the next slice. A party that never started is dropped.
class SliceMeeting {
 public:
  explicit SliceMeeting(std::uint32_t parties) : parties_(parties) {}

  // The next lane nobody has taken in this slice (the lane count or more when none is left).
  std::uint32_t take_lane() { return next_lane_.fetch_add(1, std::memory_order_relaxed); }

  // Only before the calling thread first arrives: at most the started helpers have arrived
  // then, fewer than the parties left, so no round can end here.
  void drop() {
    std::lock_guard lock(mutex_);
    --parties_;
  }

  void arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (++arrived_ == parties_) {
      release();
      return;
    }
    const std::uint64_t round = round_;
    woken_.wait(lock, [&] { return round_ != round; });
  }

 private:
  void release() {
    arrived_ = 0;
    ++round_;
    next_lane_.store(0, std::memory_order_relaxed);
    woken_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::uint32_t parties_;
  std::uint32_t arrived_ = 0;
  std::uint64_t round_ = 0;
  std::atomic<std::uint32_t> next_lane_{0};
};

// G and the segment loop leave the last blocks they worked on (the ones the tag is made of) in
// their stack frames, below the caller's. A call with a frame larger than all of theirs
// overwrites them when the work is done.
[[gnu::noinline]] void wipe_stack_below() {
  unsigned char frame[16 * 1024];
  secure_wipe(frame, sizeof frame);
}

// What each thread does: take lanes of the current slice until none is left, meet, and so on
// through every slice of every pass; then wipe the lanes it takes, all but their last block
// (which the calling thread still reads for the final XOR), and its own stack.
void work(const Geometry& g, SliceMeeting& meeting) {
  for (std::uint32_t pass = 0; pass < g.passes; ++pass) {
    for (std::uint32_t slice = 0; slice < kSlices; ++slice) {
      for (;;) {
        const std::uint32_t lane = meeting.take_lane();
        if (lane >= g.lanes) break;
        compute_segment(g, pass, slice, lane);
      }
      meeting.arrive_and_wait();
    }
  }
  for (;;) {
    const std::uint32_t lane = meeting.take_lane();
    if (lane >= g.lanes) break;
    secure_wipe(g.memory + static_cast<std::size_t>(lane) * g.lane_blocks,
                static_cast<std::size_t>(g.lane_blocks - 1) * kBlockBytes);
  }
  wipe_stack_below();
}

bool start_std_thread(std::thread& thread, std::function<void()> work) {
  try {
    thread = std::thread(std::move(work));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Fills every block on `threads` threads, the calling one among them; wipes all but the last
// column.
void fill_memory(const Geometry& g, std::uint32_t threads, ThreadStarter start_thread) {
  SliceMeeting meeting(threads);
  auto run = [&g, &meeting] { work(g, meeting); };

  std::unique_ptr<std::thread[]> helpers;
  std::uint32_t started = 0;
  if (threads > 1) {
    helpers.reset(new (std::nothrow) std::thread[threads - 1]);
    if (helpers) {
      for (; started < threads - 1; ++started) {
        if (!start_thread(helpers[started], run)) break;
      }
    }
  }
  // Whatever did not start, the threads that did (at least this one) make up for.
  for (std::uint32_t missing = started; missing < threads - 1; ++missing) meeting.drop();
  run();
  for (std::uint32_t i = 0; i < started; ++i) helpers[i].join();
}

BlockFunctions block_functions(Flavour flavour) {
  switch (flavour) {
#if defined(__x86_64__)
    case Flavour::ssse3:
      return ssse3_block_functions();
    case Flavour::avx2:
      return avx2_block_functions();
#endif
#if defined(__aarch64__)
    case Flavour::neon:
      return neon_block_functions();
#endif
#if defined(__wasm_simd128__)
    case Flavour::wasm128:
      return wasm128_block_functions();
#endif
    default:
      return portable_block_functions();
  }
}

Flavour fastest_flavour() {
#if defined(__aarch64__)
  return Flavour::neon;
#elif defined(__wasm_simd128__)
  return Flavour::wasm128;
#else
  if (flavour_runs_here(Flavour::avx2)) return Flavour::avx2;
  return flavour_runs_here(Flavour::ssse3) ? Flavour::ssse3 : Flavour::portable;
#endif
}

// The reference blocks are read at random all over the memory: with 4 KiB pages nearly every
// one misses the TLB. Where the kernel offers transparent huge pages on request, the memory is
// asked to be backed by them (a hint; without them nothing changes).
void ask_for_huge_pages(void* memory, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const auto misalignment =
      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(memory) % kHugePage);
  const std::size_t lead = misalignment == 0 ? 0 : kHugePage - misalignment;
  if (bytes <= lead) return;
  const std::size_t length = (bytes - lead) / kHugePage * kHugePage;
  if (length != 0) madvise(static_cast<unsigned char*>(memory) + lead, length, MADV_HUGEPAGE);
#else
  static_cast<void>(memory);
  static_cast<void>(bytes);
#endif
}

bool within_argon2_lengths(const Inputs& in, std::size_t tag_bytes) {
  return tag_bytes >= kMinTagBytes && tag_bytes <= kMaxLength && in.salt.size() >= kMinSaltBytes &&
         in.salt.size() <= kMaxLength && in.password.size() <= kMaxLength &&
         in.secret.size() <= kMaxLength && in.associated_data.size() <= kMaxLength;
}

}  // namespace

bool flavour_runs_here(Flavour flavour) {
  switch (flavour) {
    case Flavour::automatic:
    case Flavour::portable:
      return true;
    case Flavour::ssse3:
#if defined(__x86_64__)
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3");
#else
      return false;
#endif
    case Flavour::avx2:
#if defined(__x86_64__)
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case Flavour::neon:
#if defined(__aarch64__)
      return true;
#else
      return false;
#endif
    case Flavour::wasm128:
#if defined(__wasm_simd128__)
      return true;
#else
      return false;
#endif
  }
  return false;
}

Flavour automatic_flavour() { return fastest_flavour(); }

const char* flavour_name(Flavour flavour) {
  switch (flavour) {
    case Flavour::automatic:
      return "automatic";
    case Flavour::portable:
      return "portable";
    case Flavour::ssse3:
      return "ssse3";
    case Flavour::avx2:
      return "avx2";
    case Flavour::neon:
      return "neon";
    case Flavour::wasm128:
      return "wasm128";
  }
  return "?";
}

Status hash(std::span<std::uint8_t> tag, const Inputs& inputs, const Argon2idCost& cost,
            const Options& options) {
  if (!within_argon2_lengths(inputs, tag.size()) || cost.lanes == 0 || cost.lanes > kMaxLanes ||
      cost.iterations == 0 || cost.memory_kib / 8 < cost.lanes ||
      (options.version != 0x13 && options.version != 0x10) || !flavour_runs_here(options.flavour)) {
    return Status::bad_parameters;
  }
  const Flavour flavour =
      options.flavour == Flavour::automatic ? automatic_flavour() : options.flavour;

  // m' = 4 * lanes * floor(m / (4 * lanes)) blocks, at least 8 per lane.
  const std::uint32_t lane_blocks = cost.memory_kib / (kSlices * cost.lanes) * kSlices;
  const std::uint64_t memory_blocks = static_cast<std::uint64_t>(lane_blocks) * cost.lanes;
  if (memory_blocks > std::numeric_limits<std::size_t>::max() / kBlockBytes) {
    return Status::out_of_memory;  // more than this address space can hold
  }
  const std::size_t memory_bytes = static_cast<std::size_t>(memory_blocks) * kBlockBytes;
  auto* memory = static_cast<Block*>(
      ::operator new (memory_bytes, std::align_val_t{alignof(Block)}, std::nothrow));
  if (memory == nullptr) return Status::out_of_memory;
  ask_for_huge_pages(memory, memory_bytes);

  static_cast<void>(sodium_ready());  // BLAKE2b works either way; initialised it is faster
  const Geometry g{memory,
                   cost.lanes,
                   lane_blocks,
                   lane_blocks / kSlices,
                   static_cast<std::uint32_t>(memory_blocks),
                   cost.iterations,
                   options.version,
                   block_functions(flavour)};

  // H0, followed by the column and the lane for the first two blocks of each lane.
  std::uint8_t seed[64 + 4 + 4];
  {
    Blake2b h0(64);
    h0.update_u32(cost.lanes);
    h0.update_u32(static_cast<std::uint32_t>(tag.size()));
    h0.update_u32(cost.memory_kib);
    h0.update_u32(cost.iterations);
    h0.update_u32(options.version);
    h0.update_u32(kArgon2idType);
    h0.update_sized(inputs.password);
    h0.update_sized(inputs.salt);
    h0.update_sized(inputs.secret);
    h0.update_sized(inputs.associated_data);
    h0.final(seed);
  }
  for (std::uint32_t lane = 0; lane < g.lanes; ++lane) {
    for (std::uint32_t column = 0; column < 2; ++column) {
      store_u32_le(seed + 64, column);
      store_u32_le(seed + 68, lane);
      Block& block = memory[static_cast<std::size_t>(lane) * lane_blocks + column];
      variable_hash(reinterpret_cast<std::uint8_t*>(block.words), kBlockBytes, seed);
      words_to_little_endian(block);
    }
  }
  secure_wipe(seed, sizeof seed);

#if defined(__EMSCRIPTEN__)
  // A page's module has no threads (a page opened from disk gets no shared memory for them):
  // the lanes take turns on the calling thread.
  const unsigned hardware = 1;
#else
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
#endif
  std::uint32_t threads = std::min<std::uint32_t>(cost.lanes, hardware);
  if (options.max_threads != 0) threads = std::min(threads, options.max_threads);
  fill_memory(g, threads, options.start_thread ? options.start_thread : start_std_thread);

  // The final block: the XOR of every lane's last block, hashed down to the tag.
  Block last;
  std::memcpy(&last, &memory[lane_blocks - 1], sizeof last);
  for (std::uint32_t lane = 1; lane < g.lanes; ++lane) {
    const Block& b = memory[static_cast<std::size_t>(lane) * lane_blocks + lane_blocks - 1];
    for (std::size_t i = 0; i < kBlockWords; ++i) last.words[i] ^= b.words[i];
  }
  for (std::uint32_t lane = 0; lane < g.lanes; ++lane) {
    secure_wipe(&memory[static_cast<std::size_t>(lane) * lane_blocks + lane_blocks - 1],
                sizeof(Block));
  }
  ::operator delete (memory, std::align_val_t{alignof(Block)});

  words_to_little_endian(last);
  variable_hash(tag.data(), static_cast<std::uint32_t>(tag.size()),
                std::span(reinterpret_cast<const std::uint8_t*>(last.words), kBlockBytes));
  secure_wipe(&last, sizeof last);
  return Status::ok;
}

}  // namespace tindlebox::argon2
