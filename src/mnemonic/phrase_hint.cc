// The phrase is normalized as the validator does; the word list most of its words come from is
// the one it was meant in, and its words outside that list are told by position.
#include "mnemonic/phrase_hint.h"

#include <string_view>
#include <vector>

#include "mnemonic/normalize.h"
#include "mnemonic/word_lists.h"
#include "platform/secret.h"
#include "text/utf8.h"

namespace tindlebox {
namespace {

constexpr std::string_view kPhraseCapitals =
    "BIP39-Wörter werden klein geschrieben; die Phrase bitte in Kleinbuchstaben eingeben.";
constexpr std::string_view kPhraseNoList = "Keines der Wörter steht in einer BIP39-Wortliste.";
constexpr std::string_view kPhraseChecksum =
    "Alle Wörter stehen in der Wortliste, aber die Prüfsumme stimmt nicht: ein Wort ist falsch "
    "oder die Reihenfolge vertauscht.";

std::string phrase_unknown_words(std::string_view positions, std::size_t count) {
  return (count == 1 ? "Wort " : "Die Wörter ") + std::string(positions) +
         (count == 1 ? " steht" : " stehen") + " nicht in der Wortliste.";
}

}  // namespace

std::string phrase_hint(std::span<const std::uint8_t> phrase) {
  const std::string_view text(reinterpret_cast<const char*>(phrase.data()), phrase.size());
  if (!is_valid_utf8(text)) return {};
  const NormalizedPhrase normalized = normalize_phrase(text);
  std::vector<std::string_view> words;
  for (std::string_view rest = normalized.text.view(); !rest.empty();) {
    const std::size_t space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) return {};

  // The list most of the words come from is the one the phrase was meant in.
  const bip39::WordList* best = nullptr;
  std::size_t best_found = 0;
  bool capitals = false;
  SecretText lower;
  for (const bip39::WordList& list : bip39::word_lists()) {
    std::size_t found = 0;
    for (const std::string_view word : words) {
      if (list.find(word)) {
        ++found;
        continue;
      }
      lower.clear();
      for (const char c : word)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
      if (list.find(lower.view())) {
        ++found;
        capitals = true;
      }
    }
    if (found > best_found) {
      best = &list;
      best_found = found;
    }
  }
  if (capitals) return std::string(kPhraseCapitals);
  if (best == nullptr) return std::string(kPhraseNoList);
  std::string unknown;
  std::size_t unknown_count = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (best->find(words[i])) continue;
    unknown += (unknown.empty() ? "" : ", ") + std::to_string(i + 1);
    ++unknown_count;
  }
  if (unknown_count == 0) return std::string(kPhraseChecksum);
  return phrase_unknown_words(unknown, unknown_count);
}

}  // namespace tindlebox
