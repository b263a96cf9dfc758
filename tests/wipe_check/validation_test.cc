// Validating phrases through the method entry: the phrase as typed, its code points and its
// normalised form must all be gone from freed memory, whatever the verdict; the validation
// document itself holds no word of the phrase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/documents.h"
#include "native/methods.h"
#include "text/white_space.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

class ValidationWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
};

SecretText first_words(std::string_view phrase, std::size_t count) {
  SecretText out;
  std::size_t taken = 0;
  for_each_word(phrase, [&](std::string_view word) {
    if (taken == count) return;
    if (taken++ != 0) out.push_back(' ');
    out.append(word);
  });
  return out;
}

SecretText replaced_last_word(std::string_view phrase, std::string_view word) {
  SecretText out(phrase.substr(0, phrase.rfind(' ') + 1));
  out.append(word);
  return out;
}

TEST_F(ValidationWipeTest, EveryVerdictLeavesNothing) {
  const Secrets& s = secrets();
  // "dignity" is replaced by another list word, so the checksum fails after a full decode.
  const SecretText bad_checksum = replaced_last_word(s.english_phrase.view(), "abandon");
  const SecretText unknown_word = replaced_last_word(s.english_phrase.view(), "dignitary");
  const SecretText eleven_words = first_words(s.english_phrase.view(), 11);
  SecretText too_long;
  while (too_long.size() <= 4096) {
    too_long.append(s.french_phrase.view());
    too_long.push_back(' ');
  }
  SecretText not_utf8(s.japanese_phrase.view());
  not_utf8.push_back('\xc3');
  // Words of two lists: each list is tried in turn.
  SecretText mixed(s.english_phrase.view().substr(0, s.english_phrase.view().rfind(' ') + 1));
  mixed.append(s.french_normalised.view().substr(s.french_normalised.view().rfind(' ') + 1));

  struct Case {
    const char* name;
    const SecretText& phrase;
    bool valid;
  };
  const Case cases[] = {
      {"English", s.english_phrase, true},
      {"French as typed", s.french_phrase, true},
      {"Japanese as typed", s.japanese_phrase, true},
      {"checksum", bad_checksum, false},
      {"unknown word", unknown_word, false},
      {"words of two lists", mixed, false},
      {"eleven words", eleven_words, false},
      {"over 4096 bytes", too_long, false},
      {"not UTF-8", not_utf8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool answered = false;
    bool valid = false;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      const Result<std::string> document =
          result_text(methods::validate_mnemonic(bytes_of(c.phrase)));
      answered = document.ok();
      valid = answered && document.value().starts_with("{\"valid\":true");
    })));
    EXPECT_TRUE(answered);
    EXPECT_EQ(valid, c.valid);
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
