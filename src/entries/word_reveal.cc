// reveal_word: opens one entry's phrase, copies out the asked-for word, and lets the opened
// phrase wipe itself. The open vault is only read.
#include "entries/word_reveal.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/masks.h"
#include "base/messages.h"
#include "entries/phrase_seal.h"
#include "platform/declassify.h"
#include "text/utf8.h"

namespace tindlebox {
namespace {

using SecretFlags = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

std::uint64_t byte_at(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// 1 for every byte of a White_Space character of the valid UTF-8 `text`, else 0, by masks: the
// ASCII ones, and the multi-byte ones recognised by their byte patterns (U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Whether the text is plain ASCII
// (then only the first kind can occur) says no more than the entry's stored language does.
SecretFlags white_space_bytes(std::string_view text) {
  using masks::equal;
  using masks::less;
  SecretFlags flags(text.size() + 2, 0);
  if (declassified(is_ascii_in_constant_time(text)) == 1) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      flags[i] = static_cast<std::uint8_t>(masks::is_ascii_white_space(byte_at(text, i)));
    }
    flags.resize(text.size());
    return flags;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t b0 = byte_at(text, i);
    const std::uint64_t b1 = byte_at(text, i + 1);
    const std::uint64_t b2 = byte_at(text, i + 2);
    const std::uint64_t two = equal(b0, 0xC2) & (equal(b1, 0x85) | equal(b1, 0xA0));
    const std::uint64_t e2_80 = equal(b0, 0xE2) & equal(b1, 0x80);
    const std::uint64_t three =
        (equal(b0, 0xE1) & equal(b1, 0x9A) & equal(b2, 0x80)) |
        (e2_80 & (less(b2 - 0x80, 0x0B) | equal(b2, 0xA8) | equal(b2, 0xA9) | equal(b2, 0xAF))) |
        (equal(b0, 0xE2) & equal(b1, 0x81) & equal(b2, 0x9F)) |
        (equal(b0, 0xE3) & equal(b1, 0x80) & equal(b2, 0x80));
    flags[i] = static_cast<std::uint8_t>(flags[i] | masks::is_ascii_white_space(b0) | two | three);
    flags[i + 1] = static_cast<std::uint8_t>(flags[i + 1] | two | three);
    flags[i + 2] = static_cast<std::uint8_t>(flags[i + 2] | three);
  }
  flags.resize(text.size());
  return flags;
}

}  // namespace

Result<SecretBytes> reveal_word(const OpenVault& open_vault, std::string_view entry_id,
                                std::uint32_t position) {
  const Entry* entry = nullptr;
  for (const Entry& candidate : open_vault.records.entries) {
    if (candidate.id == entry_id) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) return CoreError::EntryNotFound();
  // The stored word count decides, not a count of the opened phrase.
  if (position >= entry->word_count) return CoreError::InvalidInput(detail_text::kWordPosition);

  TB_ASSIGN_OR_RETURN(const SecretText phrase,
                      open_entry_phrase(open_vault.dek.span(), open_vault.header.vault_id, *entry));
  // The word is cut out without a branch or an address that depends on the phrase: each byte
  // is tested for belonging to the word under masks, and written into every byte of the result
  // under a mask that is all ones only at its place. Words are separated by runs of White_Space
  // (the stored form has single spaces).
  const std::string_view text = phrase.view();
  const SecretFlags space = white_space_bytes(text);
  std::uint64_t words = 0;
  std::uint64_t length = 0;
  std::uint64_t after_space = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t letter = space[i] ^ 1;
    words += letter & after_space;
    length += letter & masks::equal(words, std::uint64_t{position} + 1);
    after_space = letter ^ 1;
  }
  // Public: whether the phrase has the words its record says (a file that lies is refused), and
  // the word's length, since the word is handed to the caller.
  if (declassified(masks::less(position, words)) == 0) return CoreError::InvalidFormat();
  SecretBytes word(declassified(length), 0);
  // Gathered in eight-byte lanes: each byte is offered to every lane of the word, not to every
  // byte of it.
  std::vector<std::uint64_t, WipingAllocator<std::uint64_t>> lanes((word.size() + 7) / 8, 0);
  std::uint64_t offset = 0;
  words = 0;
  after_space = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(text[i]);
    const std::uint64_t letter = space[i] ^ 1;
    const std::uint64_t begins = letter & after_space;
    words += begins;
    offset = (offset + 1) & ~masks::mask(begins);
    const std::uint64_t in_word =
        masks::mask(letter & masks::equal(words, std::uint64_t{position} + 1));
    const std::uint64_t shifted = byte << (offset & 7) * 8;
    for (std::size_t q = 0; q < lanes.size(); ++q) {
      lanes[q] |= shifted & in_word & masks::mask(masks::equal(offset >> 3, q));
    }
    after_space = letter ^ 1;
  }
  for (std::size_t j = 0; j < word.size(); ++j) {
    word[j] = static_cast<std::uint8_t>(lanes[j / 8] >> (j % 8 * 8));
  }
  return word;
}

}  // namespace tindlebox
