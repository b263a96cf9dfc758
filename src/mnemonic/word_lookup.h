// The index of a typed word in a word list in constant time: the word is compared with every
// word of the list under masks, with no early exit and no address that depends on it, so
// neither the time nor the cache lines touched tell which word it is.
#pragma once

#include <cstdint>
#include <span>

#include "mnemonic/normalize.h"
#include "mnemonic/word_lists.h"

namespace tindlebox::bip39 {

struct WordIndex {
  std::uint64_t found = 0;  // 1 when the word is in the list, else 0
  std::uint64_t index = 0;  // its index when found, else 0
};

// The index of each of `words` (at most kMaxSlotWords) in `list`, into `out` (as many).
void find_in_constant_time(const WordList& list, std::span<const WordSlot> words,
                           std::span<WordIndex> out);

// Whether the list holds a word of only ASCII bytes, and one with a byte above 0x7F. A phrase
// whose bytes are all ASCII can match only a list of the first kind, any other only one of the
// second.
bool has_ascii_word(const WordList& list);
bool has_non_ascii_word(const WordList& list);

}  // namespace tindlebox::bip39
