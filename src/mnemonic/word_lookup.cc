// Each list is packed once, at its first use, into the slot layout of normalize.h: every word
// in the fewest lanes its longest word needs, beside its length. A lookup then reads the whole
// table in order.
#include "mnemonic/word_lookup.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/masks.h"

namespace tindlebox::bip39 {
namespace {

struct PackedList {
  std::size_t lanes = 0;
  std::vector<std::uint64_t> words;  // kWordCount * lanes
  std::vector<std::uint64_t> lengths;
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
  packed.words.assign(kWordCount * packed.lanes, 0);
  packed.lengths.resize(kWordCount);
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::string_view word = list.word(i);
    packed.lengths[i] = word.size();
    for (std::size_t j = 0; j < word.size(); ++j) {
      packed.words[i * packed.lanes + j / 8] |= std::uint64_t{static_cast<unsigned char>(word[j])}
                                                << (j % 8 * 8);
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

// The lane count is a template argument, so the loop over the table has no inner loop of
// unknown length.
template <std::size_t kLanes>
WordIndex scan(const PackedList& packed, const WordSlot& word) {
  static_assert(kLanes <= kWordLanes);
  WordIndex result;
  const std::uint64_t* table = packed.words.data();
  for (std::size_t i = 0; i < kWordCount; ++i) {
    std::uint64_t difference = packed.lengths[i] ^ word.length;
    for (std::size_t l = 0; l < kLanes; ++l) difference |= table[i * kLanes + l] ^ word.lanes[l];
    const std::uint64_t same = masks::is_zero(difference);
    result.found |= same;
    result.index |= i & masks::mask(same);
  }
  return result;
}

}  // namespace

WordIndex find_in_constant_time(const WordList& list, const WordSlot& word) {
  const PackedList& packed = packed_list(list);
  switch (packed.lanes) {
    case 1:
      return scan<1>(packed, word);
    case 2:
      return scan<2>(packed, word);
    case 3:
      return scan<3>(packed, word);
    case 4:
      return scan<4>(packed, word);
    case 5:
      return scan<5>(packed, word);
    default:
      std::abort();  // a list word longer than a slot: the lists are fixed
  }
}

bool has_ascii_word(const WordList& list) { return packed_list(list).ascii_word; }
bool has_non_ascii_word(const WordList& list) { return packed_list(list).non_ascii_word; }

}  // namespace tindlebox::bip39
