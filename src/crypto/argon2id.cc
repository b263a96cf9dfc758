// Argon2id as RFC 9106 defines it, in the reference implementation's four steps: validate the
// parameters; initialise (H0 over the parameters and inputs, the first two blocks of each lane
// from H'); fill (passes of four slices in which every lane fills one segment, each block's
// reference found by data-independent addresses in the first half of the first pass and by the
// previous block after that); finalise (H' over the XOR of the lanes' last blocks). The segments
// of a slice depend only on earlier slices, so they run on several threads that meet at the end
// of each slice; a thread with two lanes to fill interleaves them block by block.
#include "crypto/argon2id.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "crypto/argon2_blocks.h"
#include "crypto/sodium.h"
#include "platform/declassify.h"
#include "platform/register_wipe.h"
#include "platform/wipe.h"

namespace tindlebox::argon2 {
namespace {

constexpr std::uint32_t kSlices = 4;
constexpr std::uint32_t kAddressesPerBlock = 128;
constexpr std::uint32_t kArgon2idType = 2;
constexpr std::uint32_t kMaxLanes = (1u << 24) - 1;
constexpr std::uint32_t kMinTagBytes = 4;
constexpr std::uint32_t kMinSaltBytes = 8;
constexpr std::uint32_t kMinLaneBlocks = 2 * kSlices;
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

// The shape of one computation, fixed by the validated parameters.
struct Geometry {
  std::uint32_t lanes;
  std::uint32_t lane_blocks;     // q: columns
  std::uint32_t segment_blocks;  // q / 4
  std::uint32_t memory_blocks;   // m' = lanes * q
  std::uint32_t passes;
  std::uint32_t version;
  Flavour flavour;  // never automatic
};

// ---- The memory

// Owns the memory blocks: one allocation, aligned to the page (to the huge page when it is that
// large), asked to be backed by huge pages and kept out of core dumps; wiped whole and released
// when the owner goes, on every path. The fill wipes the lanes on its threads, in parallel, all
// but their last blocks (which the final XOR still reads), and says so; then only those are
// left to wipe here.
class BlockMemory {
 public:
  BlockMemory(const Geometry& g, Options::Pages pages)
      : lanes_(g.lanes), lane_blocks_(g.lane_blocks) {
    const std::uint64_t bytes = std::uint64_t{g.memory_blocks} * kBlockBytes;
    const std::size_t page = page_bytes();
    alignment_ = bytes >= kHugePageBytes ? kHugePageBytes : page;
    if (bytes > std::numeric_limits<std::size_t>::max() - page) return;  // too big to address
    // Whole pages, so that the advice below touches no other allocation's page.
    bytes_ = static_cast<std::size_t>((bytes + page - 1) / page * page);
    blocks_ =
        static_cast<Block*>(::operator new (bytes_, std::align_val_t{alignment_}, std::nothrow));
    if (blocks_ == nullptr) return;
#if defined(__linux__) && defined(MADV_DONTDUMP)
    madvise(blocks_, bytes_, MADV_DONTDUMP);  // advice: nothing changes where it is not taken
#endif
    // The reference blocks are read at random all over the memory: with small pages nearly
    // every one misses the TLB.
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (alignment_ == kHugePageBytes && pages != Options::Pages::small) {
      madvise(blocks_, bytes_, MADV_HUGEPAGE);
    }
#endif
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (pages == Options::Pages::huge_populated) madvise(blocks_, bytes_, MADV_POPULATE_WRITE);
#endif
    static_cast<void>(pages);
  }

  ~BlockMemory() {
    if (blocks_ == nullptr) return;
    if (lanes_wiped_but_last_blocks_) {
      for (std::uint32_t lane = 0; lane < lanes_; ++lane) {
        secure_wipe(&at(lane, lane_blocks_ - 1), sizeof(Block));
      }
    } else {
      secure_wipe(blocks_, bytes_);
    }
#if defined(__linux__) && defined(MADV_DODUMP)
    madvise(blocks_, bytes_, MADV_DODUMP);  // the allocator may hand these pages out again
#endif
    ::operator delete (blocks_, std::align_val_t{alignment_});
  }
  BlockMemory(const BlockMemory&) = delete;
  BlockMemory& operator=(const BlockMemory&) = delete;

  bool ok() const { return blocks_ != nullptr; }
  Block* blocks() const { return blocks_; }
  Block& at(std::uint32_t lane, std::uint32_t column) const {
    return blocks_[std::size_t{lane} * lane_blocks_ + column];
  }
  void lanes_wiped_but_last_blocks() { lanes_wiped_but_last_blocks_ = true; }

 private:
  static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

  static std::size_t page_bytes() {
#if defined(__linux__)
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0 && std::has_single_bit(static_cast<unsigned long>(page))) {
      return static_cast<std::size_t>(page);
    }
#endif
    return 4096;
  }

  std::uint32_t lanes_;
  std::uint32_t lane_blocks_;
  std::size_t alignment_ = 0;
  std::size_t bytes_ = 0;
  Block* blocks_ = nullptr;
  bool lanes_wiped_but_last_blocks_ = false;
};

// ---- The flavours of G

// Every flavour of G, fastest first: its name, whether this build and CPU run it, and its block
// functions. `automatic` is the first row that runs here, found once. A flavour for another
// instruction set is a row here, its block file and its line in argon2_blocks.h.
struct FlavourRow {
  Flavour flavour;
  const char* name;
  bool (*runs_here)();
  BlockFunctions (*functions)();  // called only where runs_here()
};

bool never() { return false; }
bool always() { return true; }
#if defined(__x86_64__)
bool cpu_has_avx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
bool cpu_has_ssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}
#endif

constexpr FlavourRow kFlavourRows[] = {
#if defined(__x86_64__)
    {Flavour::avx512, "avx512", cpu_has_avx512, avx512_block_functions},
    {Flavour::avx2, "avx2", cpu_has_avx2, avx2_block_functions},
    {Flavour::ssse3, "ssse3", cpu_has_ssse3, ssse3_block_functions},
#else
    {Flavour::avx512, "avx512", never, portable_block_functions},
    {Flavour::avx2, "avx2", never, portable_block_functions},
    {Flavour::ssse3, "ssse3", never, portable_block_functions},
#endif
#if defined(__aarch64__)
    {Flavour::neon, "neon", always, neon_block_functions},
#else
    {Flavour::neon, "neon", never, portable_block_functions},
#endif
#if defined(__wasm_simd128__)
    {Flavour::wasm128, "wasm128", always, wasm128_block_functions},
#else
    {Flavour::wasm128, "wasm128", never, portable_block_functions},
#endif
    {Flavour::portable, "portable", always, portable_block_functions},
};

constexpr bool every_flavour_has_one_row() {
  for (const Flavour flavour : kFlavours) {
    int rows = 0;
    for (const FlavourRow& row : kFlavourRows) rows += row.flavour == flavour ? 1 : 0;
    if (rows != 1) return false;
  }
  return std::size(kFlavourRows) == std::size(kFlavours);
}
static_assert(every_flavour_has_one_row(), "kFlavourRows needs one row per flavour of kFlavours");

// The row of a flavour other than `automatic`.
const FlavourRow& row_of(Flavour flavour) {
  for (const FlavourRow& row : kFlavourRows) {
    if (row.flavour == flavour) return row;
  }
  return kFlavourRows[std::size(kFlavourRows) - 1];  // portable; unreachable for a real flavour
}

// ---- Step 1: validate

bool within_argon2_lengths(const Inputs& in, std::size_t tag_bytes) {
  return tag_bytes >= kMinTagBytes && tag_bytes <= kMaxLength && in.salt.size() >= kMinSaltBytes &&
         in.salt.size() <= kMaxLength && in.password.size() <= kMaxLength &&
         in.secret.size() <= kMaxLength && in.associated_data.size() <= kMaxLength;
}

// The lengths and costs Argon2 defines (at least 8 blocks per lane), a known version and a
// flavour that runs here; from them the shape of the memory: m' = 4 * lanes * floor(m / (4 *
// lanes)) blocks. Nothing is allocated before this has passed.
std::optional<Geometry> validate(std::size_t tag_bytes, const Inputs& inputs,
                                 const Argon2idCost& cost, const Options& options) {
  if (!within_argon2_lengths(inputs, tag_bytes) || cost.lanes == 0 || cost.lanes > kMaxLanes ||
      cost.iterations == 0 || cost.memory_kib / kMinLaneBlocks < cost.lanes ||
      (options.version != kVersion13 && options.version != kVersion10) ||
      !flavour_runs_here(options.flavour)) {
    return std::nullopt;
  }
  const std::uint32_t lane_blocks = cost.memory_kib / (kSlices * cost.lanes) * kSlices;
  return Geometry{cost.lanes,
                  lane_blocks,
                  lane_blocks / kSlices,
                  lane_blocks * cost.lanes,  // at most memory_kib
                  cost.iterations,
                  options.version,
                  options.flavour == Flavour::automatic ? automatic_flavour() : options.flavour};
}

// ---- Step 2: initialise

// H0 over the parameters and the inputs, each input after its length; from it, followed by the
// column and the lane, H' makes the first two blocks of every lane.
void initialise(const BlockMemory& memory, const Geometry& g, std::uint32_t tag_bytes,
                std::uint32_t memory_kib, const Inputs& inputs) {
  std::uint8_t seed[64 + 4 + 4];
  {
    Blake2b h0(64);
    h0.update_u32(g.lanes);
    h0.update_u32(tag_bytes);
    h0.update_u32(memory_kib);
    h0.update_u32(g.passes);
    h0.update_u32(g.version);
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
      Block& block = memory.at(lane, column);
      variable_hash(reinterpret_cast<std::uint8_t*>(block.words), kBlockBytes, seed);
      words_to_little_endian(block);
    }
  }
  secure_wipe(seed, sizeof seed);
}

// ---- Step 3: fill

// The block that block `index` of the segment of `lane` in `slice` of `pass` takes as its
// reference, as its place in the memory, from the block's pseudo-random value J1 | J2 << 32.
// J2 picks the lane (throughout the first slice of the first pass the own lane). The blocks
// that lane offers are its finished segments (in the first pass the ones before this slice,
// later the other three, beginning after this segment and wrapping round at the lane's end),
// in the own lane also the blocks of this segment before the previous one, and in another lane
// not the last finished block while this segment has not begun. J1 picks one of them, recent
// ones more often (the square of J1 scaled twice).
std::size_t reference_block(const Geometry& g, std::uint32_t pass, std::uint32_t slice,
                            std::uint32_t lane, std::uint32_t index, std::uint64_t pseudo_random) {
  // Argon2id's second half is data-dependent by design: the reference, and so the address read,
  // follows from the block just computed out of the password. The secret-independence check
  // accepts this one value (the only place Argon2id's memory is indexed by secret data).
  declassify(&pseudo_random, sizeof pseudo_random);
  const auto j1 = static_cast<std::uint32_t>(pseudo_random);
  const auto j2 = static_cast<std::uint32_t>(pseudo_random >> 32);
  const std::uint32_t ref_lane = pass == 0 && slice == 0 ? lane : j2 % g.lanes;

  const std::uint32_t finished =
      pass == 0 ? slice * g.segment_blocks : g.lane_blocks - g.segment_blocks;
  const std::uint32_t window =
      ref_lane == lane ? finished + index - 1 : finished - (index == 0 ? 1 : 0);
  const std::uint64_t x = (static_cast<std::uint64_t>(j1) * j1) >> 32;
  const std::uint64_t y = (static_cast<std::uint64_t>(window) * x) >> 32;
  const auto offset = static_cast<std::uint32_t>(window - 1 - y);

  // Both below q, so the wrap round is one subtraction (no division while the fetch waits).
  const std::uint32_t window_start =
      pass == 0 || slice == kSlices - 1 ? 0 : (slice + 1) * g.segment_blocks;
  std::uint64_t column = std::uint64_t{window_start} + offset;
  if (column >= g.lane_blocks) column -= g.lane_blocks;
  return std::size_t{ref_lane} * g.lane_blocks + static_cast<std::size_t>(column);
}

// Asks for a block to be fetched into the cache, all its lines at once. WebAssembly has no
// prefetch (the compiler drops it), so there one word of each line is read instead: the reads
// miss together and overlap with the rest of G, which takes about a sixth off the page's unlock.
inline void prefetch(const Block& block) {
#if defined(__wasm__)
  const volatile std::uint64_t* words = block.words;
  for (std::size_t word = 0; word < kBlockWords; word += 8) static_cast<void>(words[word]);
#else
  const auto* bytes = reinterpret_cast<const char*>(&block);
  for (std::size_t line = 0; line < kBlockBytes; line += 64) __builtin_prefetch(bytes + line);
#endif
}

// What every thread fills with.
struct FillContext {
  const Geometry& g;
  Block* memory;
  BlockFunctions functions;
};

// One segment being filled, the blocks of `lane` in `slice` of `pass`, one block a step, so that
// a thread can take turns between two lanes. As soon as a block is computed, the next block's
// reference is known (from the addresses or from the block just computed) and is fetched.
class SegmentFill {
 public:
  SegmentFill(const FillContext& c, std::uint32_t pass, std::uint32_t slice, std::uint32_t lane)
      : c_(c),
        lane_start_(c.memory + std::size_t{lane} * c.g.lane_blocks),
        pass_(pass),
        slice_(slice),
        lane_(lane),
        // The first segment begins at the lane's third block.
        index_(pass == 0 && slice == 0 ? 2 : 0),
        column_(slice * c.g.segment_blocks + index_),
        previous_(column_ == 0 ? c.g.lane_blocks - 1 : column_ - 1),
        independent_(pass == 0 && slice < 2),
        overwrite_(pass == 0 || c.g.version == kVersion10) {
    if (independent_) {
      // The addresses of the data-independent part: G(0, G(0, input)) with a counter in the
      // input, 128 of them per counter value. They depend on public values only.
      input_ = Block{};
      input_.words[0] = pass;
      input_.words[1] = lane;
      input_.words[2] = slice;
      input_.words[3] = c.g.memory_blocks;
      input_.words[4] = c.g.passes;
      input_.words[5] = kArgon2idType;
      // The first segment's first address block is made all the same (the addresses of
      // blocks 0 and 1 go unused).
      if (index_ != 0) next_addresses();
    }
    if (!done()) locate_reference();
  }

  bool done() const { return index_ == c_.g.segment_blocks; }

  // Computes the next block of the segment. In the data-dependent part, the next block's
  // reference is found and fetched as soon as G knows its first word.
  void step() {
    Block& next = lane_start_[column_];
    const bool last = index_ + 1 == c_.g.segment_blocks;
    const FirstWordHook hook{&SegmentFill::reference_from_first_word, this};
    const FirstWordHook* early = independent_ || last ? nullptr : &hook;
    if (overwrite_) {
      c_.functions.compress(next, lane_start_[previous_], *reference_, early);
    } else {
      c_.functions.compress_xor(next, lane_start_[previous_], *reference_, early);
    }
    previous_ = column_;
    ++column_;
    ++index_;
    if (independent_ && !last) locate_reference();
  }

 private:
  void next_addresses() {
    static constexpr Block kZero{};
    Block scratch;
    ++input_.words[6];
    c_.functions.compress(scratch, kZero, input_, nullptr);
    c_.functions.compress(addresses_, kZero, scratch, nullptr);
  }

  // The reference of block `index_` from its pseudo-random value, fetched at once. In the
  // data-independent part the pseudo-random values are the addresses, made 128 at a time.
  void locate_reference() {
    if (independent_) {
      if (index_ % kAddressesPerBlock == 0) next_addresses();
      reference_at(addresses_.words[index_ % kAddressesPerBlock]);
    } else {
      reference_at(lane_start_[previous_].words[0]);
    }
  }
  void reference_at(std::uint64_t pseudo_random) {
    reference_ = c_.memory + reference_block(c_.g, pass_, slice_, lane_, index_, pseudo_random);
    prefetch(*reference_);
  }
  // While G computes block index_, the reference of block index_ + 1, from the first word of
  // block index_.
  static void reference_from_first_word(void* self, std::uint64_t first_word) {
    auto& s = *static_cast<SegmentFill*>(self);
    s.reference_ =
        s.c_.memory + reference_block(s.c_.g, s.pass_, s.slice_, s.lane_, s.index_ + 1, first_word);
    prefetch(*s.reference_);
  }

  const FillContext& c_;
  Block* const lane_start_;
  const std::uint32_t pass_, slice_, lane_;
  std::uint32_t index_;  // in the segment
  std::uint32_t column_;
  std::uint32_t previous_;
  const bool independent_;
  const bool overwrite_;
  const Block* reference_ = nullptr;
  Block input_;
  Block addresses_;
};

// One lane's segment alone.
void fill_segment(const FillContext& c, std::uint32_t pass, std::uint32_t slice,
                  std::uint32_t lane) {
  SegmentFill segment(c, pass, slice, lane);
  while (!segment.done()) segment.step();
}

// Two lanes' segments of one slice (as long as each other), a block of each in turn: while the
// one lane's block is compressed, the reference block of the other lane's next one is on its way
// from memory, which one lane alone would wait for.
void fill_two_segments(const FillContext& c, std::uint32_t pass, std::uint32_t slice,
                       std::uint32_t lane) {
  SegmentFill one(c, pass, slice, lane);
  SegmentFill other(c, pass, slice, lane + 1);
  while (!one.done()) {
    one.step();
    other.step();
  }
}

// Where the threads meet after each slice, and the lanes they take in between. The last to
// arrive hands out the lanes afresh for the next slice. A party that never started is dropped.
//
// Two threads on two lanes are worth it only while both get a core: when one of them shares
// its core with another busy program, it finishes each segment late and the other waits at
// every meeting, and the pair is slower than one thread that interleaves both lanes. So the
// thread that has waited at the meetings for half as long as it has worked takes both lanes
// of every later slice, in turn block by block, and the other only meets. Which thread fills a
// segment never changes what is written, so the tag is the same either way.
class SliceMeeting {
 public:
  static constexpr std::uint32_t kNobody = ~std::uint32_t{0};

  explicit SliceMeeting(std::uint32_t parties) : parties_(parties) {}

  // A number for each thread that works, from 0.
  std::uint32_t join() { return joined_.fetch_add(1, std::memory_order_relaxed); }

  // The thread that fills every segment from now on, or kNobody while they share the lanes.
  std::uint32_t sole_taker() const { return sole_taker_.load(std::memory_order_relaxed); }
  void take_over(std::uint32_t self) {
    std::uint32_t nobody = kNobody;
    sole_taker_.compare_exchange_strong(nobody, self, std::memory_order_relaxed);
  }

  // The first of the next `count` lanes nobody has taken in this slice (the lane count or more
  // when none is left).
  std::uint32_t take_lanes(std::uint32_t count) {
    return next_lane_.fetch_add(count, std::memory_order_relaxed);
  }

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
  std::atomic<std::uint32_t> joined_{0};
  std::atomic<std::uint32_t> sole_taker_{kNobody};
};

// What each thread does: take lanes of the current slice (two at once when there are more lanes
// than threads) until none is left, meet, and so on through every slice of every pass; then
// wipe the lanes it takes, all but their last blocks (which the calling thread still reads for
// the final XOR), and its own stack.
void work(const FillContext& c, std::uint32_t lanes_per_take, SliceMeeting& meeting) {
  using Clock = std::chrono::steady_clock;
  const Geometry& g = c.g;
  const std::uint32_t self = meeting.join();
  // Only two threads on two lanes may fall back to one (SliceMeeting says why).
  const bool may_take_over = lanes_per_take == 1 && g.lanes == 2;
  Clock::duration worked{};
  Clock::duration waited{};
  for (std::uint32_t pass = 0; pass < g.passes; ++pass) {
    for (std::uint32_t slice = 0; slice < kSlices; ++slice) {
      const std::uint32_t sole = meeting.sole_taker();
      const std::uint32_t take = sole == self ? 2 : lanes_per_take;
      const Clock::time_point started = Clock::now();
      while (sole == SliceMeeting::kNobody || sole == self) {
        const std::uint32_t lane = meeting.take_lanes(take);
        if (lane >= g.lanes) break;
        if (take == 2 && lane + 1 < g.lanes) {
          fill_two_segments(c, pass, slice, lane);
        } else {
          fill_segment(c, pass, slice, lane);
        }
      }
      const Clock::time_point arrived = Clock::now();
      meeting.arrive_and_wait();
      if (may_take_over && sole == SliceMeeting::kNobody) {
        worked += arrived - started;
        waited += Clock::now() - arrived;
        if (2 * waited > worked) meeting.take_over(self);
      }
    }
  }
  for (;;) {
    const std::uint32_t lane = meeting.take_lanes(1);
    if (lane >= g.lanes) break;
    secure_wipe(c.memory + std::size_t{lane} * g.lane_blocks,
                std::size_t{g.lane_blocks - 1} * kBlockBytes);
  }
  // G and the segment loop leave the last blocks they worked on (the ones the tag is made of)
  // in their stack frames, below this one; 32 KiB is more than all of theirs.
  wipe_stack_below<32 * 1024>();
  // The registers still hold the last blocks; what runs after this (a helper's end in the C
  // library, a signal, a lazy binding) may write them to a stack that outlives the thread.
  wipe_vector_registers();
}

bool start_std_thread(std::thread& thread, std::function<void()> work) {
  try {
    thread = std::thread(std::move(work));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

BlockFunctions block_functions(Flavour flavour) { return row_of(flavour).functions(); }

// One thread per lane, as many as the CPUs allow and the options let.
std::uint32_t thread_count(const Geometry& g, const Options& options) {
  std::uint32_t threads = std::min(g.lanes, cpus_to_run_on());
  if (options.max_threads != 0) threads = std::min(threads, options.max_threads);
  return threads;
}

// Every block after the first two of each lane, on `threads` threads, the calling one among
// them; then the lanes are wiped, all but their last blocks.
void fill(BlockMemory& memory, const Geometry& g, std::uint32_t threads,
          ThreadStarter start_thread) {
  const FillContext context{g, memory.blocks(), block_functions(g.flavour)};
  const std::uint32_t take = lanes_per_take(threads, g.lanes);
  SliceMeeting meeting(threads);
  auto run = [&context, take, &meeting] { work(context, take, meeting); };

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
  memory.lanes_wiped_but_last_blocks();
}

// ---- Step 4: finalise

// The XOR of every lane's last block, hashed by H' down to the tag.
void finalise(std::span<std::uint8_t> tag, const BlockMemory& memory, const Geometry& g) {
  Block last = memory.at(0, g.lane_blocks - 1);
  for (std::uint32_t lane = 1; lane < g.lanes; ++lane) {
    const Block& b = memory.at(lane, g.lane_blocks - 1);
    for (std::size_t i = 0; i < kBlockWords; ++i) last.words[i] ^= b.words[i];
  }
  words_to_little_endian(last);
  variable_hash(tag.data(), static_cast<std::uint32_t>(tag.size()),
                std::span(reinterpret_cast<const std::uint8_t*>(last.words), kBlockBytes));
  secure_wipe(&last, sizeof last);
}

}  // namespace

bool flavour_runs_here(Flavour flavour) {
  return flavour == Flavour::automatic || row_of(flavour).runs_here();
}

Flavour automatic_flavour() {
  static const Flavour fastest = [] {
    for (const FlavourRow& row : kFlavourRows) {
      if (row.runs_here()) return row.flavour;
    }
    return Flavour::portable;
  }();
  return fastest;
}

// A WebAssembly module counts one: a page opened from disk gets no shared memory for threads, so
// the lanes take turns on the calling thread.
std::uint32_t lanes_per_take(std::uint32_t threads, std::uint32_t lanes) {
  return threads < lanes ? 2 : 1;
}

std::uint32_t cpus_to_run_on() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::uint32_t>(count);
  }
#endif
  return 1;
}

const char* flavour_name(Flavour flavour) {
  return flavour == Flavour::automatic ? "automatic" : row_of(flavour).name;
}

Status hash(std::span<std::uint8_t> tag, const Inputs& inputs, const Argon2idCost& cost,
            const Options& options) {
  // The calling thread fills lanes and XORs the last blocks to the tag's input.
  const VectorRegisterWipe wipe_on_return;
  const std::optional<Geometry> g = validate(tag.size(), inputs, cost, options);
  if (!g) return Status::bad_parameters;
  BlockMemory memory(*g, options.pages);
  if (!memory.ok()) return Status::out_of_memory;
  static_cast<void>(sodium_ready());  // BLAKE2b works either way; initialised it is faster
  initialise(memory, *g, static_cast<std::uint32_t>(tag.size()), cost.memory_kib, inputs);
  fill(memory, *g, thread_count(*g, options),
       options.start_thread ? options.start_thread : start_std_thread);
  finalise(tag, memory, *g);
  return Status::ok;
}

}  // namespace tindlebox::argon2
