// VaultData as JSON. The writer is one template run over two sinks: a counting one that finds
// the exact length, and one that fills a buffer of that length (the sealing lays the text
// straight into the file buffer). The reader is simdjson's DOM parser followed by the record
// rules below, which simdjson does not enforce by itself.
#include "vault/records_json.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/json_writer.h"
#include "vault/json_parser.h"

namespace tindlebox {
namespace {

static_assert(kJsonReadPadding >= simdjson::SIMDJSON_PADDING);

// Member names of the vault in declaration order, shared by writer and reader.
constexpr std::array<std::string_view, 4> kVaultMembers = {"schema", "created_at", "updated_at",
                                                           "entries"};

// ---- Writing ----

// Byte sinks for the json_writer helpers, which need push_back and insert-at-end.
class CountingSink {
 public:
  struct End {};
  End end() const { return {}; }
  void push_back(char) { ++size_; }
  template <class It>
  void insert(End, It first, It last) {
    size_ += static_cast<std::size_t>(std::distance(first, last));
  }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Fills a buffer whose length was counted beforehand; running past its end is a bug.
class SpanSink {
 public:
  struct End {};
  explicit SpanSink(std::span<std::uint8_t> out) : out_(out) {}
  End end() const { return {}; }
  void push_back(char c) {
    if (used_ == out_.size()) std::abort();
    out_[used_++] = static_cast<std::uint8_t>(c);
  }
  template <class It>
  void insert(End, It first, It last) {
    const auto n = static_cast<std::size_t>(std::distance(first, last));
    if (n > out_.size() - used_) std::abort();
    if (n != 0) std::memcpy(out_.data() + used_, std::to_address(first), n);
    used_ += n;
  }
  std::size_t used() const { return used_; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t used_ = 0;
};

template <class Out>
void write_entry(Out& out, const Entry& entry) {
  json::ObjectWriter<Out> object(out);
  write_entry_listing(object, entry);
  object.text_member(kEntryMembers[7], entry.phrase_nonce);
  object.text_member(kEntryMembers[8], entry.phrase_ciphertext);
  object.close();
}

template <class Out>
void write_vault(Out& out, const VaultData& vault) {
  json::ObjectWriter<Out> object(out);
  object.number_member(kVaultMembers[0], vault.schema);
  object.number_member(kVaultMembers[1], vault.created_at);
  object.number_member(kVaultMembers[2], vault.updated_at);
  object.array_member(kVaultMembers[3], vault.entries, write_entry<Out>);
  object.close();
}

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

std::size_t vault_json_size(const VaultData& vault) {
  CountingSink sink;
  write_vault(sink, vault);
  return sink.size();
}

void write_vault_json_into(const VaultData& vault, std::span<std::uint8_t> out) {
  SpanSink sink(out);
  write_vault(sink, vault);
  if (sink.used() != out.size()) std::abort();  // the caller counted with vault_json_size
}

Result<void> write_vault_json(const VaultData& vault, SecretBytes& out) {
  try {
    const std::size_t start = out.size();
    out.resize(start + vault_json_size(vault));
    write_vault_json_into(vault, std::span<std::uint8_t>(out).subspan(start));
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  } catch (const std::length_error&) {
    return CoreError::Internal();
  }
  return {};
}

Result<VaultData> read_vault_json(const std::uint8_t* data, std::size_t length,
                                  std::size_t capacity) {
  try {
    // simdjson reads up to SIMDJSON_PADDING bytes past the text; without that much spare room
    // the text goes into a zero-padded copy, which is wiped on release.
    if (capacity < length) std::abort();  // the caller must own at least the text
    SecretBytes padded;
    const std::uint8_t* text = data;
    if (capacity - length < kJsonReadPadding) {
      padded.resize(length + kJsonReadPadding);
      if (length != 0) std::memcpy(padded.data(), data, length);
      text = padded.data();
    }
    choose_json_implementation();
    // A parser of its own: its tape and string buffer go away with this call.
    simdjson::dom::parser parser;
    element root;
    const simdjson::error_code error = parser.parse(text, length, false).get(root);
    if (error != simdjson::SUCCESS) return json_parse_error(error);

    VaultData vault;
    if (!read_record(root, kVaultMembers, [&vault](std::size_t index, element field) {
          return read_vault_field(index, field, vault);
        })) {
      return CoreError::InvalidFormat();
    }
    return vault;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  } catch (const std::length_error&) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
