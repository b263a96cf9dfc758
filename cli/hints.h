// The tool's own advice when a recovery key or a phrase is refused, beside the library's message
// (which stays as it is): what is wrong with a typed key (prefix, a character outside the
// alphabet and which one it was likely meant to be, the length, the group a typo is in) and
// whether a phrase has a word outside the word list (its position), capitals, or only a failed
// checksum. Positions and groups only: no word and no key character is repeated back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tindlebox::cli {

// Empty when the library's parser takes `typed`.
std::string recovery_key_hint(std::string_view typed);

// Empty when nothing more can be said than the library's message.
std::string phrase_hint(std::span<const std::uint8_t> phrase);

}  // namespace tindlebox::cli
