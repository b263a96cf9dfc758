// The advice for a phrase that fails validation: an unknown word by position, capitals and a
// failed checksum each get their own.
#include "mnemonic/phrase_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tindlebox {
namespace {

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PhraseHint, APhraseIsToldWhatIsWrongWithIt) {
  struct Case {
    std::string phrase;
    std::string hint;
  } cases[] = {
      {"ABANDON abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "about",
       "BIP39-Wörter werden klein geschrieben; die Phrase bitte in Kleinbuchstaben eingeben."},
      {"abandon abandn abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "about",
       "Wort 2 steht nicht in der Wortliste."},
      {"abandon abandn abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abot",
       "Die Wörter 2, 12 stehen nicht in der Wortliste."},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
       "abandon",
       "Alle Wörter stehen in der Wortliste, aber die Prüfsumme stimmt nicht: ein Wort ist falsch "
       "oder die Reihenfolge vertauscht."},
      {"abandon abandon", ""},  // the library's message says it all
  };
  for (const Case& c : cases) EXPECT_EQ(phrase_hint(as_bytes(c.phrase)), c.hint) << c.phrase;
}

}  // namespace
}  // namespace tindlebox
