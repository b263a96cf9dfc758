// Each list is packed once, when the library is loaded, into the slot layout of normalize.h:
// every word in the fewest lanes its longest word needs. A lookup then reads the whole table in
// order. Packing at load (some 0.1 ms) keeps the first validation as fast as the next, and puts
// the tables in place before any secret arrives, so no later allocation lies among them.
#include "mnemonic/word_lookup.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/masks.h"

namespace tindlebox::bip39 {
namespace {

struct PackedList {
  std::size_t lanes = 0;
  // Lane l of word i at columns[l][i]: a lane of all the words is read in one run.
  std::vector<std::uint64_t> columns[kWordLanes];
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
  packed.lanes = (longest + 7) / 8;
  if (packed.lanes > kWordLanes) std::abort();  // the lists are fixed
  for (std::size_t l = 0; l < packed.lanes; ++l) packed.columns[l].assign(kWordCount, 0);
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    for (std::size_t j = 0; j < word.size(); ++j) {
      packed.columns[j / 8][i] |= std::uint64_t{static_cast<unsigned char>(word[j])} << (j % 8 * 8);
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

// 1 when the typed word can be compared by its zero-padded lanes alone: no longer than the
// lanes, and no zero byte in it (no list word has one, and padding is zeros).
std::uint64_t comparable(const WordSlot& word, std::size_t lanes) {
  std::uint64_t zero_byte = 0;
  for (std::size_t j = 0; j < kWordLanes * 8; ++j) {
    const std::uint64_t byte = (word.lanes[j / 8] >> (j % 8 * 8)) & 0xFF;
    zero_byte |= masks::is_zero(byte) & masks::less(j, word.length);
  }
  return (zero_byte | masks::less(lanes * 8, word.length)) ^ 1;
}

// The lane count is a template argument, so the loop over the table has no inner loop of
// unknown length. Every list word is compared, all the way.
template <std::size_t kLanes>
WordIndex scan(const PackedList& packed, const WordSlot& word) {
  static_assert(kLanes <= kWordLanes);
  std::uint64_t index = 0;
  std::uint64_t hit = 0;
  for (std::size_t i = 0; i < kWordCount; ++i) {
    std::uint64_t difference = 0;
    for (std::size_t l = 0; l < kLanes; ++l) difference |= packed.columns[l][i] ^ word.lanes[l];
    const std::uint64_t same = ((difference | (0 - difference)) >> 63) - 1;  // all ones if zero
    index |= i & same;
    hit |= same;
  }
  const std::uint64_t found = hit & comparable(word, kLanes) & 1;
  return {found, index & masks::mask(found)};
}

}  // namespace

void find_in_constant_time(const WordList& list, std::span<const WordSlot> words,
                           std::span<WordIndex> out) {
  if (words.size() > kMaxSlotWords || out.size() != words.size()) std::abort();
  const PackedList& packed = packed_list(list);
  for (std::size_t k = 0; k < words.size(); ++k) {
    switch (packed.lanes) {
      case 1:
        out[k] = scan<1>(packed, words[k]);
        break;
      case 2:
        out[k] = scan<2>(packed, words[k]);
        break;
      case 3:
        out[k] = scan<3>(packed, words[k]);
        break;
      case 4:
        out[k] = scan<4>(packed, words[k]);
        break;
      default:
        out[k] = scan<5>(packed, words[k]);
        break;
    }
  }
}

bool has_ascii_word(const WordList& list) { return packed_list(list).ascii_word; }
bool has_non_ascii_word(const WordList& list) { return packed_list(list).non_ascii_word; }

}  // namespace tindlebox::bip39
