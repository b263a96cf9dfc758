// The BIP39 check of a normalized phrase against one word list: every word is a list word, and
// the checksum bits after the entropy match SHA-256 of the entropy.
#pragma once

#include "mnemonic/normalize.h"
#include "mnemonic/word_lists.h"

namespace tindlebox::bip39 {

// `phrase` holds 12, 15, 18, 21 or 24 words. True if `list` accepts every word, byte for byte,
// and the checksum. The words are looked up in constant time and the verdict is computed
// without a branch; only the verdict itself is public. The decoded bits are wiped.
bool passes_check(const WordList& list, const NormalizedPhrase& phrase);

}  // namespace tindlebox::bip39
