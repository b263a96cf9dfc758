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
#include "platform/wipe.h"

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
  // Every word is of the letters a to z alone, and is packed as their letter_codes.
  bool letters = false;
  bool ascii_word = false;
  bool non_ascii_word = false;
};

// Two-byte lane l of a slot.
std::uint16_t lane_of(const WordSlot& slot, std::size_t l) {
  return static_cast<std::uint16_t>(slot.lanes[l / 4] >> (l % 4 * 16));
}

// The letters a to z of an ASCII slot's first 16 bytes as five bits each (1 to 26, zero
// after the end), the first lowest: a list of such words needs fewer lanes (English's eight
// letters three, not four), and the codes tell every word apart as its bytes do. `usable` is 1
// when every byte of the word is such a letter and it has at most `letters` of them.
WordSlot letter_codes(const WordSlot& word, std::size_t letters, std::uint64_t& usable) {
  WordSlot coded;
  std::uint64_t all_letters = 1;
  for (std::size_t j = 0; j < 16; ++j) {
    const std::uint64_t byte = (word.lanes[j / 8] >> (j % 8 * 8)) & 0xFF;
    const std::uint64_t letter = masks::less(byte - 'a', 26);
    all_letters &= letter | (masks::less(j, word.length) ^ 1);
    const std::uint64_t code = (byte - 0x60) & masks::mask(letter);
    const std::size_t bit = j * 5;
    coded.lanes[bit / 64] |= code << (bit % 64);
    if (bit % 64 > 59) coded.lanes[bit / 64 + 1] |= code >> (64 - bit % 64);
  }
  usable = all_letters & (masks::less(letters, word.length) ^ 1);
  return coded;
}

// The letters a whole number of five-bit codes in `lanes` two-byte lanes hold.
constexpr std::size_t letters_in(std::size_t lanes) { return lanes * 16 / 5; }

PackedList pack(const WordList& list) {
  PackedList packed;
  std::size_t longest = 0;
  packed.letters = true;
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    if (word.size() > longest) longest = word.size();
    bool ascii = true;
    for (const char c : word) {
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      packed.letters = packed.letters && c >= 'a' && c <= 'z';
    }
    (ascii ? packed.ascii_word : packed.non_ascii_word) = true;
  }
  packed.lanes = packed.letters ? (longest * 5 + 15) / 16 : (longest + 1) / 2;
  if (longest > kWordLanes * 8 || (packed.letters && longest > 16)) std::abort();  // fixed lists
  packed.blocks.assign(kWordCount / kBlockWords * packed.lanes, Lanes{});
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    WordSlot form;
    for (std::size_t j = 0; j < word.size(); ++j) {
      form.lanes[j / 8] |= std::uint64_t{static_cast<unsigned char>(word[j])} << (j % 8 * 8);
    }
    form.length = word.size();
    std::uint64_t usable = 0;
    if (packed.letters) form = letter_codes(form, letters_in(packed.lanes), usable);
    Lanes* block = &packed.blocks[i / kBlockWords * packed.lanes];
    for (std::size_t l = 0; l < packed.lanes; ++l) block[l][i % kBlockWords] = lane_of(form, l);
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
      typed[g][l] = Lanes{} + lane_of(words[g], l);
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
    out[g] = {masks::is_zero(hit) ^ 1, hit - 1};
  }
}

// Three typed words at a time (a phrase has a multiple of three), the rest one by one. Never
// inlined: the typed words' lanes and the hits that scan keeps on the stack stay in this frame,
// which find_in_constant_time wipes once it has returned.
template <std::size_t kLanes>
[[gnu::noinline]] void scan_all(const PackedList& packed, std::span<const WordSlot> words,
                                std::span<WordIndex> out) {
  std::size_t k = 0;
  for (; k + 3 <= words.size(); k += 3) scan<kLanes, 3>(packed, &words[k], &out[k]);
  for (; k < words.size(); ++k) scan<kLanes, 1>(packed, &words[k], &out[k]);
}

}  // namespace

void find_in_constant_time(const WordList& list, std::span<const WordSlot> words,
                           std::span<WordIndex> out) {
  if (words.size() > kMaxSlotWords || out.size() != words.size()) std::abort();
  const PackedList& packed = packed_list(list);
  // Whether each typed word can match at all, and the form it is compared in.
  std::uint64_t usable[kMaxSlotWords];
  WordSlot coded[kMaxSlotWords];
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (packed.letters) {
      coded[k] = letter_codes(words[k], letters_in(packed.lanes), usable[k]);
    } else {
      usable[k] = comparable(words[k], packed.lanes * 2);
    }
  }
  const std::span<const WordSlot> form =
      packed.letters ? std::span<const WordSlot>(coded, words.size()) : words;
  // The lane counts of the ten lists (FindsEveryWordAtItsIndex tries each).
  switch (packed.lanes) {
    case 2:
      scan_all<2>(packed, form, out);
      break;
    case 3:
      scan_all<3>(packed, form, out);
      break;
    case 5:
      scan_all<5>(packed, form, out);
      break;
    case 6:
      scan_all<6>(packed, form, out);
      break;
    case 14:
      scan_all<14>(packed, form, out);
      break;
    case 17:
      scan_all<17>(packed, form, out);
      break;
    default:
      std::abort();  // the lists are fixed
  }
  // More than scan_all's frame, with 17 lanes of three typed words and their hits.
  wipe_stack_below<4096>();
  for (std::size_t k = 0; k < words.size(); ++k) {
    out[k].found &= usable[k];
    out[k].index &= masks::mask(out[k].found);
  }
  secure_wipe(usable, sizeof usable);
  secure_wipe(coded, sizeof coded);
}

bool has_ascii_word(const WordList& list) { return packed_list(list).ascii_word; }
bool has_non_ascii_word(const WordList& list) { return packed_list(list).non_ascii_word; }

}  // namespace tindlebox::bip39
