// Canonical form of a typed phrase: Unicode NFKD (utf8proc), with the words separated by single
// spaces, and the words cut out into fixed slots for the lookup in the lists. Every buffer that
// holds the phrase on the way is a wiping one. Only the word count and the lengths of the results
// depend on the phrase in a way code may act on; the splitting itself has no branch and no
// address that depends on the phrase's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace tindlebox {

// A word's first 40 bytes, little-endian in 64-bit lanes, zero after its end (the longest list
// word has 33 bytes), and its whole length.
inline constexpr std::size_t kWordLanes = 5;
struct WordSlot {
  std::array<std::uint64_t, kWordLanes> lanes{};
  std::uint64_t length = 0;
};

// The most words a slot list is made for (the longest BIP39 phrase).
inline constexpr std::size_t kMaxSlotWords = 24;

struct NormalizedPhrase {
  SecretText text;  // NFKD, words joined by single U+0020, no white space at either end
  std::size_t word_count = 0;
  bool ascii = false;  // the typed phrase is plain ASCII (then NFKD changes nothing)
  // The words of `text` in order; empty when there are more than kMaxSlotWords.
  std::vector<WordSlot, WipingAllocator<WordSlot>> words;
};

// `utf8` must be valid UTF-8. Splits the NFKD form at every run of White_Space.
NormalizedPhrase normalize_phrase(std::string_view utf8);

// The number of White_Space-separated words of `utf8` as typed (valid UTF-8, not normalized).
std::size_t count_typed_words(std::string_view utf8);

}  // namespace tindlebox
