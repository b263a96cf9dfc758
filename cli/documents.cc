// simdjson's DOM parser; a member that is missing or of the wrong type ends the read with
// Internal, since the library wrote the document and it cannot be otherwise.
#include "cli/documents.h"

#include <simdjson.h>

#include "cli/failure.h"

namespace tindlebox::cli {
namespace {

using simdjson::dom::element;
using simdjson::dom::object;

[[noreturn]] void malformed() { fail(CoreError::Internal()); }

// simdjson carries the first error through a chain such as o[key].get_string(), so this single
// test catches both a missing key and a wrong type. malformed does not return, so value is not
// used unset.
template <class T>
T checked(simdjson::simdjson_result<T> result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) malformed();
  return value;
}

// Copies the text, because the view points into the parser's memory, which ends with the calling
// read function.
std::string text_of(const object& o, std::string_view key) {
  return std::string(checked<std::string_view>(o[key].get_string()));
}

// A negative or fractional number counts as a wrong type here and ends the read.
std::uint64_t number_of(const object& o, std::string_view key) {
  return checked<std::uint64_t>(o[key].get_uint64());
}

// The returned object refers into parser, so the caller must keep the parser alive, and not parse
// with it again, while it reads.
object parse_object(simdjson::dom::parser& parser, std::string_view json) {
  const simdjson::padded_string padded(json);
  // The parser owns the parsed document; the padded input may go after parse.
  return checked<object>(parser.parse(padded).get_object());
}

}  // namespace

VaultSummary read_summary(std::string_view json) {
  simdjson::dom::parser parser;
  const object document = parse_object(parser, json);
  VaultSummary out;
  out.created_at = number_of(document, "created_at");
  out.updated_at = number_of(document, "updated_at");
  // One bad entry ends the whole read, so no partial list is returned; an empty array gives no
  // entries.
  for (const element item : checked<simdjson::dom::array>(document["entries"].get_array())) {
    const object entry = checked<object>(item.get_object());
    EntrySummary summary;
    summary.id = text_of(entry, "id");
    summary.name = text_of(entry, "name");
    summary.chain_id = text_of(entry, "chain_id");
    summary.word_count = number_of(entry, "word_count");
    summary.language = text_of(entry, "language");
    summary.created_at = number_of(entry, "created_at");
    summary.last_verified_at = number_of(entry, "last_verified_at");
    out.entries.push_back(std::move(summary));
  }
  return out;
}

// A missing member throws instead of leaving the record's zero default, so a member renamed where
// the document is written must be renamed here too.
SecurityInfo read_security_info(std::string_view json) {
  simdjson::dom::parser parser;
  const object document = parse_object(parser, json);
  SecurityInfo out;
  out.format_version = number_of(document, "format_version");
  out.cipher = text_of(document, "cipher");
  out.kdf = text_of(document, "kdf");
  out.memory_kib = number_of(document, "memory_kib");
  out.iterations = number_of(document, "iterations");
  out.parallelism = number_of(document, "parallelism");
  out.factor_model = text_of(document, "factor_model");
  out.padding = text_of(document, "padding");
  return out;
}

Validation read_validation(std::string_view json) {
  simdjson::dom::parser parser;
  const object document = parse_object(parser, json);
  Validation out;
  // False is an ordinary result and does not throw, but the other three members must still be
  // present with their types.
  out.valid = checked<bool>(document["valid"].get_bool());
  out.word_count = number_of(document, "word_count");
  out.language = text_of(document, "language");
  out.message = text_of(document, "message");
  return out;
}

}  // namespace tindlebox::cli
