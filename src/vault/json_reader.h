// A pull reader for JSON text (RFC 8259) that arrives in consecutive pieces, so a payload can
// be decrypted and read one window at a time and its records built as the text goes by, with
// no document tree. It accepts exactly what simdjson's DOM parser accepts: valid UTF-8,
// integers that fit 64 bits, numbers that stay finite (one with more than 19 digits is handed
// to simdjson itself, whose slower path has its own verdict at the extremes), at most 1023
// levels of non-empty containers. Every reading call returns false on text it cannot accept; the caller then
// drops whatever it built.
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
  // refused (empty ones are not counted, as in simdjson).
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

  // A string, unescaped, appended to `out`.
  bool read_string(std::string& out);
  // A member name, unescaped; the view lasts until the next call on this reader.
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
  bool expect(char c);
  template <class Out>
  bool read_string_into(Out& out);
  template <class Out>
  bool read_escape(Out& out);
  template <class Out>
  bool read_multibyte(Out& out, std::uint8_t lead);
  bool read_hex4(std::uint32_t& out);
  bool read_literal(std::string_view word);
  // The number's text into scratch_; kind of number it is (and its value if an integer).
  enum class Number { kInvalid, kUnsigned, kNegative, kFloat };
  Number read_number(std::uint64_t& value);

  JsonPieces& pieces_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool ended_ = false;
  // Member names, skipped strings and number texts: decrypted bytes, so wiped when released.
  std::vector<char, WipingAllocator<char>> scratch_;
};

}  // namespace tindlebox
