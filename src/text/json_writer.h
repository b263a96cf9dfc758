// Pieces of the library's JSON writer. All documents it writes are compact UTF-8 with a fixed
// member order, plain decimal integers, and only '"', '\\' and U+0000..U+001F escaped; each
// document writes itself with ObjectWriter and these helpers straight into one growing buffer.
// `Out` is any byte container with push_back(char) and append-by-insert (std::string,
// SecretBytes, …).
#pragma once

#include <cstdint>
#include <string_view>

namespace tindlebox::json {

template <class Out>
void append_raw(Out& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

template <class Out>
void append_u64(Out& out, std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

template <class Out>
void append_bool(Out& out, bool value) {
  append_raw(out, value ? std::string_view("true") : std::string_view("false"));
}

// Whether `text` holds a byte that a JSON string must escape. Written as one pass without early
// exit so the compiler vectorizes it: most texts need no escape and are then copied whole.
inline bool needs_escape(std::string_view text) {
  unsigned char found = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    found |= static_cast<unsigned char>((c < 0x20) | (c == '"') | (c == '\\'));
  }
  return found != 0;
}

// A JSON string: the text between quotation marks with the escapes above; every other byte,
// non-ASCII and U+007F included, is copied as it is.
template <class Out>
void append_string(Out& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  if (!needs_escape(text)) {
    append_raw(out, text);
    out.push_back('"');
    return;
  }
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    append_raw(out, text.substr(run, i - run));
    run = i + 1;
    out.push_back('\\');
    // clang-format off
    switch (c) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '\b': out.push_back('b'); break;
      case '\f': out.push_back('f'); break;
      case '\n': out.push_back('n'); break;
      case '\r': out.push_back('r'); break;
      case '\t': out.push_back('t'); break;
      default:
        append_raw(out, "u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    // clang-format on
  }
  append_raw(out, text.substr(run));
  out.push_back('"');
}

// `"name":` — member names are the library's own ASCII constants and need no escaping.
template <class Out>
void append_key(Out& out, std::string_view name) {
  out.push_back('"');
  append_raw(out, name);
  append_raw(out, "\":");
}

// One object, written member by member in the caller's order with the commas between them:
// the constructor writes '{', each *_member call writes `"name":value`, close() writes '}'.
template <class Out>
class ObjectWriter {
 public:
  explicit ObjectWriter(Out& out) : out_(out) { out_.push_back('{'); }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  void text_member(std::string_view name, std::string_view value) {
    key(name);
    append_string(out_, value);
  }
  void number_member(std::string_view name, std::uint64_t value) {
    key(name);
    append_u64(out_, value);
  }
  void bool_member(std::string_view name, bool value) {
    key(name);
    append_bool(out_, value);
  }
  // An array of `items`, each written by `write_item(out, item)`.
  template <class Items, class WriteItem>
  void array_member(std::string_view name, const Items& items, WriteItem write_item) {
    key(name);
    out_.push_back('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_.push_back(',');
      first = false;
      write_item(out_, item);
    }
    out_.push_back(']');
  }
  void close() { out_.push_back('}'); }

 private:
  void key(std::string_view name) {
    if (!first_) out_.push_back(',');
    first_ = false;
    append_key(out_, name);
  }

  Out& out_;
  bool first_ = true;
};

}  // namespace tindlebox::json
