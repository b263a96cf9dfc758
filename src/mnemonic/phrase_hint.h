// Advice for a phrase that fails validation, beside the library's message: a word outside the
// word list (by position), capitals, or only a failed checksum. Shown by the command line and
// the recovery page alike. Positions only: no word is repeated back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tindlebox {

// Empty when nothing more can be said than the library's message.
std::string phrase_hint(std::span<const std::uint8_t> phrase);

}  // namespace tindlebox
