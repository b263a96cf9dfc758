#include "vault/json_reader.h"

#include <algorithm>
#include <cstring>

#include <simdjson.h>

#include "text/utf8.h"
#include "vault/json_parser.h"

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
  return ((v & kHigh) | control | has_zero(v ^ (kOnes * '"')) | has_zero(v ^ (kOnes * '\\'))) !=
         0;
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_number_byte(std::uint8_t c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The decimal digits of the smallest magnitude that rounds to infinity as a double,
// (2^54 - 1) * 2^970 (half-way between DBL_MAX and 2^1024; the tie goes to the even 2^1024).
constexpr std::string_view kOverflowDigits =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664"
    "73699700863829583051458024690625931926025916981818210637050706683069296622480930447364"
    "60839012620929024434591094917542843553855698393722766810216962649036862817919405600924"
    "41795440716155680476931002597166018221";

// Whether the correctly rounded double of 0.d1d2d3... * 10^exponent (digits without leading
// zeros) is infinite, i.e. the magnitude is at least the overflow bound.
bool rounds_to_infinity(std::string_view digits, std::int64_t exponent) {
  constexpr std::int64_t kOverflowExponent = 309;  // 0.17976...e309
  if (exponent != kOverflowExponent) return exponent > kOverflowExponent;
  for (std::size_t i = 0; i < kOverflowDigits.size(); ++i) {
    const char d = i < digits.size() ? digits[i] : '0';
    if (d != kOverflowDigits[i]) return d > kOverflowDigits[i];
  }
  // Equal so far: any further non-zero digit lies above the bound; the bound itself overflows.
  return true;
}

void append_bytes(std::string& out, const std::uint8_t* data, std::size_t n) {
  out.append(reinterpret_cast<const char*>(data), n);
}

template <class Out>
void append_bytes(Out& out, const std::uint8_t* data, std::size_t n) {
  const auto* chars = reinterpret_cast<const char*>(data);
  out.insert(out.end(), chars, chars + n);
}

// simdjson's verdict on one number text, parsed from a wiped, padded copy as the one element
// of an array: as the whole document simdjson would copy it once more, unwiped.
bool simdjson_accepts_number(std::string_view number) {
  SecretBytes padded(number.size() + 2 + simdjson::SIMDJSON_PADDING);
  padded[0] = '[';
  std::copy(number.begin(), number.end(), padded.begin() + 1);
  padded[number.size() + 1] = ']';
  choose_json_implementation();
  simdjson::dom::parser parser;
  simdjson::dom::element value;
  return parser.parse(padded.data(), number.size() + 2, false).get(value) == simdjson::SUCCESS;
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

template <class Out>
bool JsonReader::read_escape(Out& out) {
  const int c = next_byte();
  switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return false;
  }
  std::uint32_t code_point = 0;
  if (!read_hex4(code_point)) return false;
  if (code_point >= 0xDC00 && code_point <= 0xDFFF) return false;  // a low surrogate alone
  if (code_point >= 0xD800 && code_point < 0xDC00) {
    // A high surrogate must be followed at once by an escaped low one.
    std::uint32_t low = 0;
    if (next_byte() != '\\' || next_byte() != 'u' || !read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return false;
    code_point = (((code_point - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
  }
  append_utf8(out, static_cast<char32_t>(code_point));
  return true;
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
bool JsonReader::read_string_into(Out& out) {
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
      if (!read_escape(out)) return false;
    } else if (c < 0x20) {
      return false;  // control characters must be escaped
    } else if (!read_multibyte(out, c)) {
      return false;
    }
  }
}

bool JsonReader::read_string(std::string& out) { return read_string_into(out); }

bool JsonReader::read_key(std::string_view& key) {
  scratch_.clear();
  if (!read_string_into(scratch_)) return false;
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

// The number grammar of RFC 8259 over the text in scratch_, with simdjson's limits: an integer
// must fit int64 when negative and uint64 otherwise; a number with fraction or exponent must
// not round to infinity.
JsonReader::Number JsonReader::read_number(std::uint64_t& value) {
  if (peek() < 0) return Number::kInvalid;
  // The common case, a plain unsigned integer of at most 19 digits that ends inside this piece,
  // is read in place.
  {
    const std::uint8_t* p = pos_;
    std::uint64_t number = 0;
    while (p != end_ && p - pos_ < 19 && *p >= '0' && *p <= '9') number = number * 10 + (*p++ - '0');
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
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t int_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t int_digits = i - int_start;
  if (int_digits == 0 || (text[int_start] == '0' && int_digits > 1)) return Number::kInvalid;
  std::size_t frac_start = i;
  std::size_t frac_digits = 0;
  bool is_float = false;
  if (i < text.size() && text[i] == '.') {
    is_float = true;
    frac_start = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    frac_digits = i - frac_start;
    if (frac_digits == 0) return Number::kInvalid;
  }
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    is_float = true;
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const std::size_t exp_start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Far beyond any double either way; capping keeps the sum below from overflowing.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == exp_start) return Number::kInvalid;
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return Number::kInvalid;

  if (is_float && int_digits + frac_digits + (frac_digits != 0 ? 1 : 0) > 19) {
    // More digits than simdjson reads exactly on its fast path: its slower path decides, in a
    // way of its own at the extremes, so it is asked itself (rare: writers use few digits).
    return simdjson_accepts_number(text) ? Number::kFloat : Number::kInvalid;
  }
  if (is_float) {
    // The significant digits, leading zeros dropped, read as 0.ddd * 10^scale.
    std::string_view digits_int = text.substr(int_start, int_digits);
    std::string_view digits_frac = text.substr(frac_start, frac_digits);
    std::int64_t scale = static_cast<std::int64_t>(digits_int.size()) + exponent;
    const std::size_t int_zeros = std::min(digits_int.find_first_not_of('0'), digits_int.size());
    digits_int.remove_prefix(int_zeros);
    scale -= static_cast<std::int64_t>(int_zeros);
    if (digits_int.empty()) {
      const std::size_t frac_zeros =
          std::min(digits_frac.find_first_not_of('0'), digits_frac.size());
      digits_frac.remove_prefix(frac_zeros);
      scale -= static_cast<std::int64_t>(frac_zeros);
      if (digits_frac.empty()) return Number::kFloat;  // zero
    }
    char significant[20];  // at most 19 digits get here
    const std::size_t count = digits_int.size() + digits_frac.size();
    digits_int.copy(significant, digits_int.size());
    digits_frac.copy(significant + digits_int.size(), digits_frac.size());
    const bool infinite = rounds_to_infinity(std::string_view(significant, count), scale);
    return infinite ? Number::kInvalid : Number::kFloat;
  }

  if (int_digits > (negative ? 19u : 20u)) return Number::kInvalid;
  std::uint64_t magnitude = 0;
  for (std::size_t k = int_start; k < int_start + int_digits; ++k) {
    const auto digit = static_cast<std::uint64_t>(text[k] - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return Number::kInvalid;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return Number::kInvalid;
    if (magnitude != 0) return Number::kNegative;
  }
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
