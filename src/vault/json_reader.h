// A pull reader for JSON text (RFC 8259) that arrives in consecutive pieces, so a payload can
// be decrypted and read one window at a time and its records built as the text goes by, with
// no document tree. It decides every value itself. Any text the grammar allows reads, as long
// as it is valid UTF-8 and its non-empty containers nest fewer than kMaxDepth levels: values the
// records skip may hold numbers of any size and escaped surrogates without their partner.
// Strings a record keeps must be whole characters, integers it keeps must fit their member.
// Every reading call returns false on text it cannot accept; the caller then drops whatever it
// built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace tindlebox {

// The JSON text in consecutive pieces. A piece stays readable until the next call.
class JsonPieces {
 public:
  virtual ~JsonPieces() = default;
  // The next piece of the text; empty once the text has ended.
  virtual std::span<const std::uint8_t> next() = 0;
};

// The whole text as one piece.
class WholeJson final : public JsonPieces {
 public:
  explicit WholeJson(std::span<const std::uint8_t> text) : text_(text) {}
  std::span<const std::uint8_t> next() override {
    const std::span<const std::uint8_t> piece = text_;
    text_ = {};
    return piece;
  }

 private:
  std::span<const std::uint8_t> text_;
};

class JsonReader {
 public:
  // Nesting level of the outermost container; a non-empty container at kMaxDepth or deeper is
  // refused, so that a hostile payload cannot make the reader recurse without end (empty ones
  // open no level). simdjson, with which the reader is compared, draws the line at the same
  // place.
  static constexpr int kRootLevel = 1;
  static constexpr int kMaxDepth = 1024;

  explicit JsonReader(JsonPieces& pieces) : pieces_(pieces) {}
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // The next byte after white space, without taking it; -1 at the end of the text.
  int peek() {
    if (pos_ != end_ && *pos_ > ' ') return *pos_;
    return peek_slowly();
  }
  // True when nothing but white space is left.
  bool at_end() { return peek() < 0; }

  // Takes `open` ('{' or '['), which must come next. `empty` tells whether the matching close
  // follows at once (then taken too); a non-empty container at `level` >= kMaxDepth fails.
  bool open(char open, int level, bool& empty);
  // After a member or element: takes ',' (more = true) or `close` (more = false).
  bool next_or_close(char close, bool& more);
  // Takes the ':' between a member name and its value.
  bool colon();

  // A string, unescaped, appended to `out`; an escaped surrogate without its partner fails.
  bool read_string(std::string& out);
  // A member name, unescaped (an escaped surrogate without its partner as U+FFFD, which no
  // known name holds); the view lasts until the next call on this reader.
  bool read_key(std::string_view& key);
  // An integer without fraction or exponent, not negative ("-0" is 0), at most `max`; any other
  // value fails.
  bool read_unsigned(std::uint64_t max, std::uint64_t& out);
  // Any value, checked and dropped; `level` is the level a container here would have.
  bool skip_value(int level);

 private:
  bool fill();
  int peek_slowly();
  int next_byte();
  int peek_raw();  // the next byte, white space or not; -1 at the end
  bool expect(char c);
  enum class Surrogates { kRefused, kReplaced };
  template <class Out>
  bool read_string_into(Out& out, Surrogates lone);
  template <class Out>
  bool read_escape(Out& out, Surrogates lone);
  template <class Out>
  bool read_multibyte(Out& out, std::uint8_t lead);
  bool read_hex4(std::uint32_t& out);
  bool read_literal(std::string_view word);
  // Reads a number; whether it is one, and whether it is an unsigned 64-bit integer (then its
  // value is set).
  enum class Number { kInvalid, kUnsigned, kOther };
  Number read_number(std::uint64_t& value);

  JsonPieces& pieces_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool ended_ = false;
  // Member names, skipped strings and number texts: decrypted bytes, so wiped when released.
  std::vector<char, WipingAllocator<char>> scratch_;
};

}  // namespace tindlebox
