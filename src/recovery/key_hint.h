// Advice for a recovery key text the parser refuses, beside the library's message (which stays
// as it is): the prefix, a character outside the alphabet and the letter it was likely meant to
// be, missing or extra characters, the group a typo is in. Shown by the command line and the
// recovery page alike. Positions and groups only: no key character is repeated back.
#pragma once

#include <string>
#include <string_view>

namespace tindlebox {

// Empty when the parser takes `typed`.
std::string recovery_key_hint(std::string_view typed);

}  // namespace tindlebox
