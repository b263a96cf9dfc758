#include "vault/json_reader.h"

#include <cstring>

#include "text/utf8.h"

namespace tindlebox {
namespace {

bool is_white_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A string byte that needs no attention: printable ASCII other than '"' and '\\'.
bool is_plain(std::uint8_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Whether any of the eight bytes in `v` is not plain (SWAR: a zero byte test per condition).
bool has_special(std::uint64_t v) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const std::uint64_t control = (v - kOnes * 0x20) & ~v & kHigh;
  return ((v & kHigh) | control | has_zero(v ^ (kOnes * '"')) | has_zero(v ^ (kOnes * '\\'))) != 0;
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character of a one-letter escape (\n), or -1 for a letter that is none.
int escaped_letter(int c) {
  // clang-format off
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return -1;
  }
  // clang-format on
}

bool is_number_byte(std::uint8_t c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

void append_bytes(std::string& out, const std::uint8_t* data, std::size_t n) {
  out.append(reinterpret_cast<const char*>(data), n);
}

template <class Out>
void append_bytes(Out& out, const std::uint8_t* data, std::size_t n) {
  const auto* chars = reinterpret_cast<const char*>(data);
  out.insert(out.end(), chars, chars + n);
}

}  // namespace

bool JsonReader::fill() {
  while (pos_ == end_) {
    if (ended_) return false;
    const std::span<const std::uint8_t> piece = pieces_.next();
    if (piece.empty()) {
      ended_ = true;
      return false;
    }
    pos_ = piece.data();
    end_ = piece.data() + piece.size();
  }
  return true;
}

int JsonReader::next_byte() { return fill() ? *pos_++ : -1; }

int JsonReader::peek_raw() { return fill() ? *pos_ : -1; }

int JsonReader::peek_slowly() {
  for (;;) {
    while (pos_ != end_ && is_white_space(*pos_)) ++pos_;
    if (pos_ != end_) return *pos_;
    if (!fill()) return -1;
  }
}

bool JsonReader::expect(char c) {
  if (peek() != static_cast<unsigned char>(c)) return false;
  ++pos_;
  return true;
}

bool JsonReader::open(char open, int level, bool& empty) {
  if (!expect(open)) return false;
  const char close = open == '{' ? '}' : ']';
  if (peek() == close) {
    ++pos_;
    empty = true;
    return true;
  }
  empty = false;
  return level < kMaxDepth;
}

bool JsonReader::next_or_close(char close, bool& more) {
  const int c = peek();
  if (c == ',') {
    more = true;
  } else if (c == static_cast<unsigned char>(close)) {
    more = false;
  } else {
    return false;
  }
  ++pos_;
  return true;
}

bool JsonReader::colon() { return expect(':'); }

bool JsonReader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(next_byte());
    if (digit < 0) return false;
    out = out * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

// After the backslash. A high surrogate escape followed at once by an escaped low one is one
// character. Any other surrogate escape stands alone: JSON's grammar allows it, UTF-8 cannot
// hold it, so it is refused or, where `lone` says so, read as U+FFFD.
template <class Out>
bool JsonReader::read_escape(Out& out, Surrogates lone) {
  const int c = next_byte();
  if (c != 'u') {
    const int letter = escaped_letter(c);
    if (letter < 0) return false;
    out.push_back(static_cast<char>(letter));
    return true;
  }
  std::uint32_t code_point = 0;
  if (!read_hex4(code_point)) return false;
  for (;;) {
    if (code_point < 0xD800 || code_point > 0xDFFF) {
      append_utf8(out, static_cast<char32_t>(code_point));
      return true;
    }
    const bool paired_next = code_point < 0xDC00 && peek_raw() == '\\';
    if (!paired_next) {
      if (lone == Surrogates::kRefused) return false;
      append_utf8(out, U'\uFFFD');
      return true;
    }
    ++pos_;  // the backslash of the escape after the high surrogate
    const int after = next_byte();
    if (after == 'u') {
      std::uint32_t next = 0;
      if (!read_hex4(next)) return false;
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, static_cast<char32_t>((((code_point - 0xD800) << 10) | (next - 0xDC00)) +
                                               0x10000));
        return true;
      }
      if (lone == Surrogates::kRefused) return false;
      append_utf8(out, U'\uFFFD');
      code_point = next;  // read as if it came first: it may begin a pair of its own
      continue;
    }
    if (lone == Surrogates::kRefused) return false;
    append_utf8(out, U'\uFFFD');
    const int letter = escaped_letter(after);
    if (letter < 0) return false;
    out.push_back(static_cast<char>(letter));
    return true;
  }
}

// One UTF-8 sequence of two to four bytes (RFC 3629), which may run across pieces.
template <class Out>
bool JsonReader::read_multibyte(Out& out, std::uint8_t lead) {
  int continuation = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  out.push_back(static_cast<char>(lead));
  for (int i = 0; i < continuation; ++i) {
    const int c = next_byte();
    if (c < low || c > high) return false;
    out.push_back(static_cast<char>(c));
    low = 0x80;
    high = 0xBF;
  }
  return true;
}

template <class Out>
bool JsonReader::read_string_into(Out& out, Surrogates lone) {
  if (!expect('"')) return false;
  for (;;) {
    if (!fill()) return false;  // unclosed
    const std::uint8_t* run = pos_;
    while (end_ - pos_ >= 8) {
      std::uint64_t v = 0;
      std::memcpy(&v, pos_, 8);
      if (has_special(v)) break;
      pos_ += 8;
    }
    while (pos_ != end_ && is_plain(*pos_)) ++pos_;
    if (pos_ != run) append_bytes(out, run, static_cast<std::size_t>(pos_ - run));
    if (pos_ == end_) continue;
    const std::uint8_t c = *pos_++;
    if (c == '"') return true;
    if (c == '\\') {
      if (!read_escape(out, lone)) return false;
    } else if (c < 0x20) {
      return false;  // control characters must be escaped
    } else if (!read_multibyte(out, c)) {
      return false;
    }
  }
}

bool JsonReader::read_string(std::string& out) {
  return read_string_into(out, Surrogates::kRefused);
}

bool JsonReader::read_key(std::string_view& key) {
  scratch_.clear();
  if (!read_string_into(scratch_, Surrogates::kReplaced)) return false;
  key = std::string_view(scratch_.data(), scratch_.size());
  return true;
}

bool JsonReader::read_literal(std::string_view word) {
  if (peek() != static_cast<unsigned char>(word[0])) return false;
  for (const char c : word) {
    if (next_byte() != static_cast<unsigned char>(c)) return false;
  }
  return true;
}

// The number grammar of RFC 8259 over the number's text, gathered in scratch_ (it may run
// across pieces). Any number the grammar allows is valid, however large or long: its value
// matters only when it is an integer a record member asks for.
JsonReader::Number JsonReader::read_number(std::uint64_t& value) {
  if (peek() < 0) return Number::kInvalid;
  // The common case, a plain unsigned integer of at most 19 digits that ends inside this piece,
  // is read in place.
  {
    const std::uint8_t* p = pos_;
    std::uint64_t number = 0;
    while (p != end_ && p - pos_ < 19 && *p >= '0' && *p <= '9')
      number = number * 10 + (*p++ - '0');
    const std::ptrdiff_t digits = p - pos_;
    if (digits > 0 && p != end_ && !is_number_byte(*p) && (digits == 1 || *pos_ != '0')) {
      pos_ = p;
      value = number;
      return Number::kUnsigned;
    }
  }
  scratch_.clear();
  for (;;) {
    while (pos_ != end_ && is_number_byte(*pos_)) scratch_.push_back(static_cast<char>(*pos_++));
    if (pos_ != end_ || !fill()) break;
  }
  const std::string_view text(scratch_.data(), scratch_.size());
  const auto digits_from = [&text](std::size_t i) {
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - i;
  };
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t int_start = i;
  const std::size_t int_digits = digits_from(i);
  if (int_digits == 0 || (text[int_start] == '0' && int_digits > 1)) return Number::kInvalid;
  i += int_digits;
  bool integer = true;
  if (i < text.size() && text[i] == '.') {
    const std::size_t frac_digits = digits_from(++i);
    if (frac_digits == 0) return Number::kInvalid;
    i += frac_digits;
    integer = false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exp_digits = digits_from(i);
    if (exp_digits == 0) return Number::kInvalid;
    i += exp_digits;
    integer = false;
  }
  if (i != text.size()) return Number::kInvalid;
  if (!integer) return Number::kOther;

  std::uint64_t magnitude = 0;
  for (std::size_t k = int_start; k < int_start + int_digits; ++k) {
    const auto digit = static_cast<std::uint64_t>(text[k] - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return Number::kOther;  // beyond 64 bits
    magnitude = magnitude * 10 + digit;
  }
  if (negative && magnitude != 0) return Number::kOther;  // "-0" is 0
  value = magnitude;
  return Number::kUnsigned;
}

bool JsonReader::read_unsigned(std::uint64_t max, std::uint64_t& out) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9')) return false;
  std::uint64_t value = 0;
  if (read_number(value) != Number::kUnsigned || value > max) return false;
  out = value;
  return true;
}

bool JsonReader::skip_value(int level) {
  const int c = peek();
  switch (c) {
    case '"': {
      std::string_view ignored;
      return read_key(ignored);
    }
    case '{': {
      bool empty = false;
      if (!open('{', level, empty)) return false;
      for (bool more = !empty; more;) {
        std::string_view ignored;
        if (!read_key(ignored) || !colon() || !skip_value(level + 1)) return false;
        if (!next_or_close('}', more)) return false;
      }
      return true;
    }
    case '[': {
      bool empty = false;
      if (!open('[', level, empty)) return false;
      for (bool more = !empty; more;) {
        if (!skip_value(level + 1) || !next_or_close(']', more)) return false;
      }
      return true;
    }
    case 't':
      return read_literal("true");
    case 'f':
      return read_literal("false");
    case 'n':
      return read_literal("null");
    default: {
      if (c != '-' && (c < '0' || c > '9')) return false;
      std::uint64_t ignored = 0;
      return read_number(ignored) != Number::kInvalid;
    }
  }
}

}  // namespace tindlebox
