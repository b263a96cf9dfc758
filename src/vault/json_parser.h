// simdjson as the vault reader uses it (for numbers of more than 19 digits, see json_reader.h):
// the parser implementation is chosen in code, so nothing in the environment can change how a
// vault reads, and a parser error can become the CoreError a caller sees.
#pragma once

#include <simdjson.h>

#include "base/core_error.h"

namespace tindlebox {

// Makes simdjson run the most capable implementation this CPU supports. The choice is made once,
// on the first call from any thread, before simdjson would otherwise pick one itself (it would
// read SIMDJSON_FORCE_IMPLEMENTATION then). Call it before every parse.
void choose_json_implementation() noexcept;

// The error for a failed simdjson call: InvalidFormat when the text is not acceptable JSON (or
// not of the shape asked for), Internal when the parser itself could not work (no usable
// implementation, no memory, capacity, misuse).
CoreError json_parse_error(simdjson::error_code error);

}  // namespace tindlebox
