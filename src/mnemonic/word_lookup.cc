// Each list is packed once, when the library is loaded, in blocks of eight words: two-byte lane
// p of words 8b to 8b + 7 side by side in one 16-byte vector, as many lanes as the list's
// longest word needs. A lookup reads the whole table in order, each block once for a group of
// typed words held in registers. GCC and Clang lower the vector operations to SSE2 on x86-64,
// NEON on ARM and SIMD128 in WebAssembly, all of which compare eight 16-bit elements at once,
// so no build needs a run-time choice of code. Packing at load (some 0.1 ms) keeps the first
// validation as fast as the next, and puts the tables in place before any secret arrives.
#include "mnemonic/word_lookup.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/masks.h"

namespace tindlebox::bip39 {
namespace {

using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t kBlockWords = sizeof(Lanes) / sizeof(std::uint16_t);
constexpr std::size_t kMaxLanes = kWordLanes * 4;  // two-byte lanes of a slot
static_assert(kWordCount % kBlockWords == 0 && kWordCount < 0xFFFF);

struct PackedList {
  std::size_t lanes = 0;
  // Lane l of block b at blocks[b * lanes + l].
  std::vector<Lanes> blocks;
  bool ascii_word = false;
  bool non_ascii_word = false;
};

PackedList pack(const WordList& list) {
  PackedList packed;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    if (word.size() > longest) longest = word.size();
    bool ascii = true;
    for (const char c : word) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    (ascii ? packed.ascii_word : packed.non_ascii_word) = true;
  }
  packed.lanes = (longest + 1) / 2;
  if (packed.lanes > kMaxLanes) std::abort();  // the lists are fixed
  packed.blocks.assign(kWordCount / kBlockWords * packed.lanes, Lanes{});
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    Lanes* block = &packed.blocks[i / kBlockWords * packed.lanes];
    for (std::size_t j = 0; j < word.size(); ++j) {
      const auto byte = static_cast<std::uint16_t>(static_cast<unsigned char>(word[j]));
      block[j / 2][i % kBlockWords] |= static_cast<std::uint16_t>(byte << (j % 2 * 8));
    }
  }
  return packed;
}

const PackedList& packed_list(const WordList& list) {
  static const std::vector<PackedList> packed = [] {
    std::vector<PackedList> all;
    for (const WordList& each : word_lists()) all.push_back(pack(each));
    return all;
  }();
  return packed[static_cast<std::size_t>(&list - word_lists().data())];
}

[[maybe_unused]] const PackedList& packed_at_load = packed_list(word_lists()[0]);

// 1 when the typed word can be compared by its zero-padded first `bytes` alone: no longer, and
// no zero byte in it (no list word has one, and padding is zeros).
std::uint64_t comparable(const WordSlot& word, std::size_t bytes) {
  std::uint64_t zero_byte = 0;
  for (std::size_t j = 0; j < kWordLanes * 8; ++j) {
    const std::uint64_t byte = (word.lanes[j / 8] >> (j % 8 * 8)) & 0xFF;
    zero_byte |= masks::is_zero(byte) & masks::less(j, word.length);
  }
  return (zero_byte | masks::less(bytes, word.length)) ^ 1;
}

// The `kGroup` typed words at `words` against every word of the list, all the way. The lane count
// is a template argument, so the loops inside the one over the table have fixed lengths and the
// typed words' lanes stay in registers. A match leaves its index + 1 in its element of `hits`
// (the list's words are distinct, so at most one does), none leaves 0.
template <std::size_t kLanes, std::size_t kGroup>
void scan(const PackedList& packed, const WordSlot* words, WordIndex* out) {
  static_assert(kLanes <= kMaxLanes);
  Lanes typed[kGroup][kLanes];
  for (std::size_t g = 0; g < kGroup; ++g) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      typed[g][l] = Lanes{} + static_cast<std::uint16_t>(words[g].lanes[l / 4] >> (l % 4 * 16));
    }
  }
  Lanes hits[kGroup] = {};
  Lanes position = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Lanes* block = packed.blocks.data();
       block != packed.blocks.data() + packed.blocks.size(); block += kLanes) {
    for (std::size_t g = 0; g < kGroup; ++g) {
      Lanes difference = block[0] ^ typed[g][0];
      for (std::size_t l = 1; l < kLanes; ++l) difference |= block[l] ^ typed[g][l];
      hits[g] |= reinterpret_cast<Lanes>(difference == 0) & position;
    }
    position += static_cast<std::uint16_t>(kBlockWords);
  }
  for (std::size_t g = 0; g < kGroup; ++g) {
    std::uint64_t hit = 0;
    for (std::size_t e = 0; e < kBlockWords; ++e) hit |= hits[g][e];
    const std::uint64_t found = (masks::is_zero(hit) ^ 1) & comparable(words[g], kLanes * 2);
    out[g] = {found, (hit - 1) & masks::mask(found)};
  }
}

// Three typed words at a time (a phrase has a multiple of three), the rest one by one.
template <std::size_t kLanes>
void scan_all(const PackedList& packed, std::span<const WordSlot> words, std::span<WordIndex> out) {
  std::size_t k = 0;
  for (; k + 3 <= words.size(); k += 3) scan<kLanes, 3>(packed, &words[k], &out[k]);
  for (; k < words.size(); ++k) scan<kLanes, 1>(packed, &words[k], &out[k]);
}

}  // namespace

void find_in_constant_time(const WordList& list, std::span<const WordSlot> words,
                           std::span<WordIndex> out) {
  if (words.size() > kMaxSlotWords || out.size() != words.size()) std::abort();
  const PackedList& packed = packed_list(list);
  // The lane counts of the ten lists (FindsEveryWordAtItsIndex tries each).
  switch (packed.lanes) {
    case 2:
      return scan_all<2>(packed, words, out);
    case 4:
      return scan_all<4>(packed, words, out);
    case 5:
      return scan_all<5>(packed, words, out);
    case 6:
      return scan_all<6>(packed, words, out);
    case 14:
      return scan_all<14>(packed, words, out);
    case 17:
      return scan_all<17>(packed, words, out);
    default:
      std::abort();  // the lists are fixed
  }
}

bool has_ascii_word(const WordList& list) { return packed_list(list).ascii_word; }
bool has_non_ascii_word(const WordList& list) { return packed_list(list).non_ascii_word; }

}  // namespace tindlebox::bip39
