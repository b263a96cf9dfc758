#include "vault/json_parser.h"

namespace tindlebox {

void choose_json_implementation() noexcept {
  // detect_best_supported only asks the CPU; assigning the active implementation here means
  // simdjson's own first-use detection, which consults the environment, never runs.
  static const bool chosen = [] {
    simdjson::get_active_implementation() =
        simdjson::get_available_implementations().detect_best_supported();
    return true;
  }();
  static_cast<void>(chosen);
}

CoreError json_parse_error(simdjson::error_code error) {
  switch (error) {
    case simdjson::TAPE_ERROR:
    case simdjson::DEPTH_ERROR:
    case simdjson::STRING_ERROR:
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
    case simdjson::NUMBER_ERROR:
    case simdjson::UTF8_ERROR:
    case simdjson::EMPTY:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING:
    case simdjson::INCORRECT_TYPE:
    case simdjson::NUMBER_OUT_OF_RANGE:
    case simdjson::INDEX_OUT_OF_BOUNDS:
    case simdjson::NO_SUCH_FIELD:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
    case simdjson::SCALAR_DOCUMENT_AS_VALUE:
    case simdjson::OUT_OF_BOUNDS:
    case simdjson::TRAILING_CONTENT:
      return CoreError::InvalidFormat();
    default:
      // CAPACITY, MEMALLOC, UNSUPPORTED_ARCHITECTURE, UNINITIALIZED, INSUFFICIENT_PADDING,
      // PARSER_IN_USE and the rest say nothing about the text; so does SUCCESS passed by mistake.
      return CoreError::Internal();
  }
}

}  // namespace tindlebox
