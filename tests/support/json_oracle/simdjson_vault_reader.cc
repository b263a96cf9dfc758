#include "support/json_oracle/simdjson_vault_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tindlebox::testing {
namespace {

constexpr std::array<std::string_view, 4> kVaultMembers = {"schema", "created_at", "updated_at",
                                                           "entries"};
constexpr std::array<std::string_view, 9> kEntryMembers = {"id",
                                                           "name",
                                                           "chain_id",
                                                           "word_count",
                                                           "language",
                                                           "created_at",
                                                           "last_verified_at",
                                                           "phrase_nonce",
                                                           "phrase_ciphertext"};

// ---- Reading ----

using simdjson::dom::element;
using simdjson::dom::element_type;

// A JSON number without fraction or exponent, not negative, at most `max`. simdjson gives
// such a number as int64 (up to INT64_MAX, "-0" included) or uint64 (above); anything with a
// fraction or an exponent is a double, and a number beyond 2^64 - 1 fails the parse itself.
bool read_unsigned(element value, std::uint64_t max, std::uint64_t& out) {
  std::uint64_t number = 0;
  std::int64_t signed_number = 0;
  switch (value.type()) {
    case element_type::INT64:
      if (value.get(signed_number) != simdjson::SUCCESS || signed_number < 0) return false;
      number = static_cast<std::uint64_t>(signed_number);
      break;
    case element_type::UINT64:
      if (value.get(number) != simdjson::SUCCESS) return false;
      break;
    default:
      return false;
  }
  if (number > max) return false;
  out = number;
  return true;
}

template <class T>
bool read_uint(element value, T& out) {
  std::uint64_t number = 0;
  if (!read_unsigned(value, std::numeric_limits<T>::max(), number)) return false;
  out = static_cast<T>(number);
  return true;
}

bool read_text(element value, std::string& out) {
  std::string_view text;
  if (value.get(text) != simdjson::SUCCESS) return false;
  out.assign(text.data(), text.size());
  return true;
}

// A record in either of its forms: an object, whose members are matched by name (each record
// member exactly once, any other member skipped), or an array of exactly all its values in
// declaration order. `read_field(index, value)` reads the field with that declaration index.
template <std::size_t N, class ReadField>
bool read_record(element value, const std::array<std::string_view, N>& members,
                 ReadField read_field) {
  simdjson::dom::object object;
  simdjson::dom::array array;
  if (value.get(object) == simdjson::SUCCESS) {
    std::array<bool, N> seen{};
    for (const simdjson::dom::key_value_pair member : object) {
      const auto name = std::find(members.begin(), members.end(), member.key);
      if (name == members.end()) continue;
      const auto index = static_cast<std::size_t>(name - members.begin());
      if (seen[index]) return false;
      seen[index] = true;
      if (!read_field(index, member.value)) return false;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool present) { return present; });
  }
  if (value.get(array) == simdjson::SUCCESS) {
    std::size_t index = 0;
    for (const element item : array) {
      if (index == N) return false;
      if (!read_field(index, item)) return false;
      ++index;
    }
    return index == N;
  }
  return false;
}

bool read_entry_field(std::size_t index, element value, Entry& entry) {
  switch (index) {
    case 0:
      return read_text(value, entry.id);
    case 1:
      return read_text(value, entry.name);
    case 2:
      return read_text(value, entry.chain_id);
    case 3:
      return read_uint(value, entry.word_count);
    case 4:
      return read_text(value, entry.language);
    case 5:
      return read_uint(value, entry.created_at);
    case 6:
      return read_uint(value, entry.last_verified_at);
    case 7:
      return read_text(value, entry.phrase_nonce);
    case 8:
      return read_text(value, entry.phrase_ciphertext);
  }
  return false;
}

bool read_entries(element value, std::vector<Entry>& entries) {
  simdjson::dom::array items;
  if (value.get(items) != simdjson::SUCCESS) return false;
  // size() saturates for huge arrays; the bound keeps a hostile count from reserving much.
  entries.reserve(std::min(items.size(), kMaxEntries));
  for (const element item : items) {
    // Read in place; on failure the caller drops the whole record.
    Entry& entry = entries.emplace_back();
    if (!read_record(item, kEntryMembers, [&entry](std::size_t index, element field) {
          return read_entry_field(index, field, entry);
        })) {
      return false;
    }
  }
  return true;
}

bool read_vault_field(std::size_t index, element value, VaultData& vault) {
  switch (index) {
    case 0:
      return read_uint(value, vault.schema);
    case 1:
      return read_uint(value, vault.created_at);
    case 2:
      return read_uint(value, vault.updated_at);
    case 3:
      return read_entries(value, vault.entries);
  }
  return false;
}

}  // namespace

std::optional<VaultData> read_vault_json_with_simdjson(std::span<const std::uint8_t> json) {
  const simdjson::padded_string padded(reinterpret_cast<const char*>(json.data()), json.size());
  simdjson::dom::parser parser;
  element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) return std::nullopt;
  VaultData vault;
  if (!read_record(root, kVaultMembers, [&vault](std::size_t index, element field) {
        return read_vault_field(index, field, vault);
      })) {
    return std::nullopt;
  }
  return vault;
}

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of the four hex digits at `at`, or -1.
long hex4_at(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  for (std::size_t i = at; i < at + 4; ++i) {
    if (!is_hex(text[i])) return -1;
  }
  return std::stol(std::string(text.substr(at, 4)), nullptr, 16);
}

// Whether `number` is a number of JSON's grammar that simdjson refuses (see
// without_deliberate_differences, 2 and 3).
bool refused_by_simdjson_only(std::string_view number) {
  std::string padded(1, '[');
  padded.append(number);
  padded.push_back(']');
  simdjson::dom::parser parser;
  simdjson::dom::element value;
  if (parser.parse(padded).get(value) == simdjson::SUCCESS) return false;
  // Refused: is it a number of JSON's grammar all the same?
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
    return i - from;
  };
  if (i < number.size() && number[i] == '-') ++i;
  const std::size_t int_start = i;
  const std::size_t int_digits = digits();
  if (int_digits == 0 || (number[int_start] == '0' && int_digits > 1)) return false;
  if (i < number.size() && number[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == number.size();
}

bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::string without_deliberate_differences(std::span<const std::uint8_t> json) {
  const std::string_view text(reinterpret_cast<const char*>(json.data()), json.size());
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
        const long unit = hex4_at(text, i + 2);
        if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(i + 6, 2) == "\\u") {
          const long low = hex4_at(text, i + 8);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            out.append(text.substr(i, 12));  // a pair
            i += 12;
            continue;
          }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
          out.append("\\ufffd");  // 1
          i += 6;
          continue;
        }
      }
      if (c == '\\' && i + 1 < text.size()) {
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      in_string = c != '"';
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && is_number_byte(text[end])) ++end;
      const std::string_view number = text.substr(i, end - i);
      out.append(refused_by_simdjson_only(number) ? std::string_view("0") : number);  // 2, 3
      i = end;
      continue;
    }
    in_string = c == '"';
    out.push_back(c);
    ++i;
  }
  return out;
}

std::optional<VaultData> read_vault_json_as_the_reader_should(std::span<const std::uint8_t> json) {
  const std::string text = without_deliberate_differences(json);
  return read_vault_json_with_simdjson(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace tindlebox::testing
