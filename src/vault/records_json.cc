// VaultData as JSON. The writer is one template run over two sinks: a counting one that finds
// the exact length, and one that fills a buffer of that length (the sealing lays the text
// straight into the file buffer). The reader builds the records while JsonReader walks the
// text, piece by piece, applying the record rules below as it goes.
#include "vault/records_json.h"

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
#include "vault/json_reader.h"

namespace tindlebox {
namespace {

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

constexpr std::size_t kNoEntryLimit = static_cast<std::size_t>(-1);

template <class T>
bool read_uint(JsonReader& in, T& out) {
  std::uint64_t number = 0;
  if (!in.read_unsigned(std::numeric_limits<T>::max(), number)) return false;
  out = static_cast<T>(number);
  return true;
}

// The string reader already refuses what is not UTF-8; the record rule is checked once more on
// what is kept, so that reader and writer answer to the same predicate.
bool read_text(JsonReader& in, std::string& out) {
  out.clear();
  return in.read_string(out) && is_storable_text(out);
}

// A record in either of its forms: an object, whose members are matched by name (each record
// member exactly once, any other member skipped), or an array of exactly all its values in
// declaration order. `read_field(index, level)` reads the field with that declaration index;
// `level` is the nesting level a container in the field would have.
template <std::size_t N, class ReadField>
bool read_record(JsonReader& in, int level, const std::array<std::string_view, N>& members,
                 ReadField read_field) {
  bool empty = false;
  bool more = false;
  if (in.peek() == '{') {
    if (!in.open('{', level, empty)) return false;
    std::array<bool, N> seen{};
    std::size_t expected = 0;  // writers keep the declaration order: try the next member first
    for (more = !empty; more;) {
      std::string_view key;
      if (!in.read_key(key) || !in.colon()) return false;
      const auto name = expected < N && members[expected] == key
                            ? members.begin() + static_cast<std::ptrdiff_t>(expected)
                            : std::find(members.begin(), members.end(), key);
      expected = static_cast<std::size_t>(name - members.begin()) + 1;
      if (name == members.end()) {
        if (!in.skip_value(level + 1)) return false;
      } else {
        const auto index = static_cast<std::size_t>(name - members.begin());
        if (seen[index]) return false;
        seen[index] = true;
        if (!read_field(index, level + 1)) return false;
      }
      if (!in.next_or_close('}', more)) return false;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool present) { return present; });
  }
  if (in.peek() == '[') {
    if (!in.open('[', level, empty)) return false;
    std::size_t index = 0;
    for (more = !empty; more; ++index) {
      if (index == N || !read_field(index, level + 1)) return false;
      if (!in.next_or_close(']', more)) return false;
    }
    return index == N;
  }
  return false;
}

bool read_entry_field(JsonReader& in, std::size_t index, Entry& entry) {
  switch (index) {
    case 0:
      return read_text(in, entry.id);
    case 1:
      return read_text(in, entry.name);
    case 2:
      return read_text(in, entry.chain_id);
    case 3:
      return read_uint(in, entry.word_count);
    case 4:
      return read_text(in, entry.language);
    case 5:
      return read_uint(in, entry.created_at);
    case 6:
      return read_uint(in, entry.last_verified_at);
    case 7:
      return read_text(in, entry.phrase_nonce);
    case 8:
      return read_text(in, entry.phrase_ciphertext);
  }
  return false;
}

// Each entry is built in place as its text goes by (or, with a sink, in one entry handed to it
// when complete); past `max_entries` the read stops.
bool read_entries(JsonReader& in, int level, std::vector<Entry>& entries, std::size_t max_entries,
                  const EntrySink* sink) {
  bool empty = false;
  if (!in.open('[', level, empty)) return false;
  Entry passing;
  std::size_t count = 0;
  for (bool more = !empty; more;) {
    if (count == max_entries) return false;
    if (sink != nullptr) passing = Entry{};
    Entry& entry = sink != nullptr ? passing : entries.emplace_back();
    if (!read_record(in, level + 1, kEntryMembers,
                     [&](std::size_t index, int) { return read_entry_field(in, index, entry); })) {
      return false;
    }
    ++count;
    if (sink != nullptr) (*sink)(std::move(entry));
    if (!in.next_or_close(']', more)) return false;
  }
  return true;
}

bool read_vault_field(JsonReader& in, std::size_t index, int level, VaultData& vault,
                      std::size_t max_entries, const EntrySink* sink) {
  switch (index) {
    case 0:
      return read_uint(in, vault.schema);
    case 1:
      return read_uint(in, vault.created_at);
    case 2:
      return read_uint(in, vault.updated_at);
    case 3:
      vault.entries.clear();
      return read_entries(in, level, vault.entries, max_entries, sink);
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

Result<VaultData> read_vault_json(JsonPieces& pieces, std::size_t max_entries,
                                  const EntrySink* sink) {
  try {
    JsonReader in(pieces);
    VaultData vault;
    if (!read_record(in, JsonReader::kRootLevel, kVaultMembers,
                     [&](std::size_t index, int level) {
                       return read_vault_field(in, index, level, vault, max_entries, sink);
                     }) ||
        !in.at_end()) {
      return CoreError::InvalidFormat();
    }
    return vault;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  } catch (const std::length_error&) {
    return CoreError::Internal();
  }
}

Result<VaultData> read_vault_json(std::span<const std::uint8_t> json) {
  WholeJson pieces(json);
  return read_vault_json(pieces, kNoEntryLimit);
}

}  // namespace tindlebox
