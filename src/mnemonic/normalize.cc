// NFKD with utf8proc_decompose into a wiping code point buffer, re-encoded here with every
// White_Space character as U+0020; then the words are split out of those bytes by masks. A
// plain ASCII phrase (every English, Czech, Italian and Portuguese one) is its own NFKD form and
// skips utf8proc, whose tables are indexed by the code points. utf8proc_map is not used: it grows
// its own buffer with realloc and would leave unwiped copies of the phrase behind.
#include "mnemonic/normalize.h"

#include <utf8proc.h>

#include <cstdlib>

#include "base/masks.h"
#include "platform/declassify.h"
#include "platform/wipe.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tindlebox {
namespace {

using SecretCodePoints = std::vector<utf8proc_int32_t, WipingAllocator<utf8proc_int32_t>>;
using SecretLanes = std::vector<std::uint64_t, WipingAllocator<std::uint64_t>>;

// Full compatibility decomposition; utf8proc_decompose then puts combining marks into canonical
// order, which together is NFKD.
constexpr auto kNfkd = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);

// Whether every byte is below 0x80. Public: it only selects the way to NFKD, and it says no
// more than that the phrase is in one of the lists whose words are ASCII.
bool is_ascii(std::string_view text) { return declassified(is_ascii_in_constant_time(text)) == 1; }

// The one place where the typed phrase's bytes are public to the code: NFKD and the White_Space
// test of a non-ASCII phrase go through utf8proc's tables and the UTF-8 decoder, whose every
// step is indexed by or branches on the code point, and there is no practical constant-time form
// of them. The bytes are marked secret again once `work` returned, and so is what it made.
template <class Work>
auto with_non_ascii_text_declassified(std::string_view text, Work&& work) {
  declassify(text.data(), text.size());
  auto made = work();
  mark_secret(text.data(), text.size());
  return made;
}

// The NFKD form of a non-ASCII phrase, every White_Space character in it as one U+0020.
SecretText nfkd_with_plain_spaces(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto length = static_cast<utf8proc_ssize_t>(utf8.size());
  // The first call only measures. utf8proc accepts exactly the UTF-8 our validator accepts, so
  // an error here is a broken invariant, not bad input.
  const utf8proc_ssize_t needed = utf8proc_decompose(bytes, length, nullptr, 0, kNfkd);
  if (needed < 0) std::abort();
  SecretCodePoints code_points(static_cast<std::size_t>(needed));
  if (utf8proc_decompose(bytes, length, code_points.data(), needed, kNfkd) != needed) std::abort();
  SecretText out;
  out.reserve(code_points.size() * 4);  // an upper bound: the text is allocated once
  for (const utf8proc_int32_t value : code_points) {
    const auto cp = static_cast<char32_t>(value);
    append_utf8(out, is_white_space(cp) ? U' ' : cp);
  }
  mark_secret(out.data(), out.size());
  return out;
}

// The only white space left once nfkd_with_plain_spaces ran is ASCII's.
std::uint64_t is_space_byte(char c) {
  return masks::is_ascii_white_space(static_cast<unsigned char>(c));
}

// The number of words of `text` (runs of bytes that are not white space).
std::uint64_t count_words_of(std::string_view text) {
  std::uint64_t count = 0;
  std::uint64_t after_space = 1;
  for (const char c : text) {
    const std::uint64_t space = is_space_byte(c);
    count += (space ^ 1) & after_space;
    after_space = space;
  }
  return count;
}

// Word `number` of the text, gathered from split_words' per-byte values (`kLanes` of them a
// byte): every byte is offered to it, and its lanes are locals the compiler keeps in registers.
template <std::size_t kLanes>
WordSlot slot_of_word(std::uint64_t number, const SecretLanes& word_of,
                      const SecretLanes& in_lane) {
  std::uint64_t lanes[kLanes] = {};
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < word_of.size(); ++i) {
    const std::uint64_t in_word = masks::mask(masks::equal(word_of[i], number));
    length += in_word & 1;
    for (std::size_t l = 0; l < kLanes; ++l) lanes[l] |= in_lane[i * kLanes + l] & in_word;
  }
  WordSlot slot;
  for (std::size_t l = 0; l < kLanes; ++l) slot.lanes[l] = lanes[l];
  slot.length = length;
  secure_wipe(lanes, sizeof lanes);
  return slot;
}

// Cuts `text` into out.text and out.words. Every byte goes through the same operations: it is
// written into every output lane and every slot lane under a mask that is all ones only at its
// place, so no address depends on where the words begin or how long they are. The slots are
// filled one at a time from a first pass's per-byte values, so that a slot's lanes stay in
// registers while every byte is offered to it.
void split_words(std::string_view text, NormalizedPhrase& out) {
  std::uint64_t letters = 0;
  for (const char c : text) letters += is_space_byte(c) ^ 1;
  // Public: the word count is stored with the entry and shown; the canonical text's length is
  // the length of the sealed phrase in the file.
  out.word_count = declassified(count_words_of(text));
  if (out.word_count == 0) return;
  const std::uint64_t canonical = declassified(letters + out.word_count - 1);
  // As long as the text, it has single spaces between the words and none at either end: only
  // its white space has to become U+0020.
  const bool single_spaces = canonical == text.size();

  SecretLanes lanes(single_spaces ? 0 : (canonical + 7) / 8, 0x2020202020202020u);
  if (out.word_count <= kMaxSlotWords) out.words.resize(out.word_count);
  // The lists with ASCII words have none longer than 16 bytes: an ASCII phrase needs two lanes.
  const std::size_t slot_lanes = out.ascii ? 2 : kWordLanes;
  // Per byte: the number of its word (0 for white space), and the byte shifted to its place in
  // each slot lane (zero in the others).
  SecretLanes word_of(out.words.empty() ? 0 : text.size());
  SecretLanes in_lane(word_of.size() * slot_lanes);
  std::uint64_t after_space = 1;
  std::uint64_t word = 0;    // the number of words begun so far
  std::uint64_t offset = 0;  // of the byte in its word
  std::uint64_t place = 0;   // of the byte in the canonical text, if it is not white space
  std::uint64_t letters_before = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(text[i]);
    const std::uint64_t letter = is_space_byte(text[i]) ^ 1;
    const std::uint64_t begins = letter & after_space;
    word += begins;
    offset = (offset + 1) & ~masks::mask(begins);
    place = letters_before + word - 1;
    letters_before += letter;
    after_space = letter ^ 1;

    const std::uint64_t shift = (place & 7) * 8;
    for (std::size_t q = 0; q < lanes.size(); ++q) {
      const std::uint64_t here = masks::mask(letter & masks::equal(place >> 3, q));
      lanes[q] = (lanes[q] & ~((std::uint64_t{0xFF} << shift) & here)) | ((byte << shift) & here);
    }
    if (word_of.empty()) continue;
    word_of[i] = word & masks::mask(letter);
    for (std::size_t l = 0; l < slot_lanes; ++l) {
      const std::uint64_t here = masks::mask(masks::equal(offset >> 3, l));
      in_lane[i * slot_lanes + l] = (byte << (offset & 7) * 8) & here;
    }
  }
  for (std::size_t k = 0; k < out.words.size(); ++k) {
    out.words[k] = out.ascii ? slot_of_word<2>(k + 1, word_of, in_lane)
                             : slot_of_word<kWordLanes>(k + 1, word_of, in_lane);
  }
  out.text.reserve(canonical);
  for (std::size_t i = 0; i < canonical; ++i) {
    out.text.push_back(single_spaces
                           ? static_cast<char>(masks::select(is_space_byte(text[i]), ' ',
                                                             static_cast<unsigned char>(text[i])))
                           : static_cast<char>(lanes[i / 8] >> (i % 8 * 8)));
  }
}

}  // namespace

NormalizedPhrase normalize_phrase(std::string_view utf8) {
  NormalizedPhrase out;
  out.ascii = is_ascii(utf8);
  if (out.ascii) {
    split_words(utf8, out);
  } else {
    const SecretText spaced =
        with_non_ascii_text_declassified(utf8, [&] { return nfkd_with_plain_spaces(utf8); });
    out.ascii = is_ascii(spaced.view());  // white space other than ASCII's becomes U+0020
    split_words(spaced.view(), out);
  }
  return out;
}

std::size_t count_typed_words(std::string_view utf8) {
  if (is_ascii(utf8)) return declassified(count_words_of(utf8));
  return with_non_ascii_text_declassified(utf8, [&] { return count_words(utf8); });
}

}  // namespace tindlebox
