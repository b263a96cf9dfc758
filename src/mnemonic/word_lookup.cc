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

// The typed words side by side, one array per field, so that the comparison of one list word
// with all of them is one loop the compiler can run on vector registers. Wiped when it goes.
struct TypedWords {
  std::uint64_t lengths[kMaxSlotWords] = {};
  std::uint64_t lanes[kWordLanes][kMaxSlotWords] = {};
  std::uint64_t found[kMaxSlotWords] = {};
  std::uint64_t index[kMaxSlotWords] = {};
  ~TypedWords() { secure_wipe(this, sizeof *this); }
};

// The lane count is a template argument, so the loops have no inner loop of unknown length.
// Every list word is compared with every typed word, all the way.
template <std::size_t kLanes>
void scan(const PackedList& packed, TypedWords& typed) {
  static_assert(kLanes <= kWordLanes);
  const std::uint64_t* table = packed.words.data();
  for (std::size_t i = 0; i < kWordCount; ++i) {
    const std::uint64_t length = packed.lengths[i];
    for (std::size_t k = 0; k < kMaxSlotWords; ++k) {
      std::uint64_t difference = length ^ typed.lengths[k];
      for (std::size_t l = 0; l < kLanes; ++l) {
        difference |= table[i * kLanes + l] ^ typed.lanes[l][k];
      }
      const std::uint64_t same = masks::is_zero(difference);
      typed.found[k] |= same;
      typed.index[k] |= i & masks::mask(same);
    }
  }
}

}  // namespace

void find_in_constant_time(const WordList& list, std::span<const WordSlot> words,
                           std::span<WordIndex> out) {
  if (words.size() > kMaxSlotWords || out.size() != words.size()) std::abort();
  TypedWords typed;  // unused places keep length 0, which no list word has
  for (std::size_t k = 0; k < words.size(); ++k) {
    typed.lengths[k] = words[k].length;
    for (std::size_t l = 0; l < kWordLanes; ++l) typed.lanes[l][k] = words[k].lanes[l];
  }
  const PackedList& packed = packed_list(list);
  switch (packed.lanes) {
    case 1:
      scan<1>(packed, typed);
      break;
    case 2:
      scan<2>(packed, typed);
      break;
    case 3:
      scan<3>(packed, typed);
      break;
    case 4:
      scan<4>(packed, typed);
      break;
    case 5:
      scan<5>(packed, typed);
      break;
    default:
      std::abort();  // a list word longer than a slot: the lists are fixed
  }
  for (std::size_t k = 0; k < words.size(); ++k) out[k] = {typed.found[k], typed.index[k]};
}

bool has_ascii_word(const WordList& list) { return packed_list(list).ascii_word; }
bool has_non_ascii_word(const WordList& list) { return packed_list(list).non_ascii_word; }

}  // namespace tindlebox::bip39
