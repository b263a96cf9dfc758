#include "vault/json_parser.h"

#include <gtest/gtest.h>

#include <map>

namespace tindlebox {
namespace {

// Every simdjson error code and the kind the reader reports for it: a complaint about the text
// is InvalidFormat, a parser that could not do its work is Internal.
TEST(JsonParserErrors, EachErrorCodeHasItsKind) {
  const std::map<simdjson::error_code, ErrorKind> expected = {
      {simdjson::SUCCESS, ErrorKind::Internal},  // not an error: asking about it is a mistake
      {simdjson::CAPACITY, ErrorKind::Internal},
      {simdjson::MEMALLOC, ErrorKind::Internal},
      {simdjson::TAPE_ERROR, ErrorKind::InvalidFormat},
      {simdjson::DEPTH_ERROR, ErrorKind::InvalidFormat},
      {simdjson::STRING_ERROR, ErrorKind::InvalidFormat},
      {simdjson::T_ATOM_ERROR, ErrorKind::InvalidFormat},
      {simdjson::F_ATOM_ERROR, ErrorKind::InvalidFormat},
      {simdjson::N_ATOM_ERROR, ErrorKind::InvalidFormat},
      {simdjson::NUMBER_ERROR, ErrorKind::InvalidFormat},
      {simdjson::UTF8_ERROR, ErrorKind::InvalidFormat},
      {simdjson::UNINITIALIZED, ErrorKind::Internal},
      {simdjson::EMPTY, ErrorKind::InvalidFormat},
      {simdjson::UNESCAPED_CHARS, ErrorKind::InvalidFormat},
      {simdjson::UNCLOSED_STRING, ErrorKind::InvalidFormat},
      {simdjson::UNSUPPORTED_ARCHITECTURE, ErrorKind::Internal},
      {simdjson::INCORRECT_TYPE, ErrorKind::InvalidFormat},
      {simdjson::NUMBER_OUT_OF_RANGE, ErrorKind::InvalidFormat},
      {simdjson::INDEX_OUT_OF_BOUNDS, ErrorKind::InvalidFormat},
      {simdjson::NO_SUCH_FIELD, ErrorKind::InvalidFormat},
      {simdjson::IO_ERROR, ErrorKind::Internal},
      {simdjson::INVALID_JSON_POINTER, ErrorKind::Internal},
      {simdjson::INVALID_URI_FRAGMENT, ErrorKind::Internal},
      {simdjson::UNEXPECTED_ERROR, ErrorKind::Internal},
      {simdjson::PARSER_IN_USE, ErrorKind::Internal},
      {simdjson::OUT_OF_ORDER_ITERATION, ErrorKind::Internal},
      {simdjson::INSUFFICIENT_PADDING, ErrorKind::Internal},
      {simdjson::INCOMPLETE_ARRAY_OR_OBJECT, ErrorKind::InvalidFormat},
      {simdjson::SCALAR_DOCUMENT_AS_VALUE, ErrorKind::InvalidFormat},
      {simdjson::OUT_OF_BOUNDS, ErrorKind::InvalidFormat},
      {simdjson::TRAILING_CONTENT, ErrorKind::InvalidFormat},
  };
  // A simdjson with codes this table does not know needs them sorted in by hand.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(simdjson::NUM_ERROR_CODES));
  for (const auto& [code, kind] : expected) {
    EXPECT_EQ(json_parse_error(code).kind(), kind) << simdjson::error_message(code);
  }
}

// The reader's own choice: the most capable implementation this CPU runs, never simdjson's
// "unsupported" stand-in.
TEST(JsonParserImplementation, TheChoiceIsOneThisCpuRuns) {
  choose_json_implementation();
  const simdjson::implementation* active = simdjson::get_active_implementation();
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(active->supported_by_runtime_system()) << active->name();
  EXPECT_EQ(active, simdjson::get_available_implementations().detect_best_supported());
}

}  // namespace
}  // namespace tindlebox
