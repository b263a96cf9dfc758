// Byte sequences that are not UTF-8, as a Latin-1 terminal or a careless script sends them: the
// cases every stored text is tried with, by the library, the exports and the command line.
#pragma once

#include <array>
#include <string_view>

namespace tindlebox::testing {

inline constexpr std::array<std::string_view, 8> kNotUtf8 = {
    "\xFF\xFE",              // no lead byte at all
    "\xC0\x80",              // overlong NUL
    "\xED\xA0\x80",          // a surrogate, U+D800
    "\x80",                  // a continuation byte alone
    "\x61\xC3",              // a sequence cut short at the end
    "\xF4\x90\x80\x80",      // above U+10FFFF
    "\xF8\x88\x80\x80\x80",  // a five-byte form
    "M\xFCller",             // "Müller" in Latin-1
};

}  // namespace tindlebox::testing
