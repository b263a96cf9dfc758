// A bounded cursor for writing into an outside byte buffer, the counterpart of ByteReader:
// every write is checked against the room left and moves the cursor only when it succeeds, so
// a layout built on it computes no offsets of its own. Integers are unsigned little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tindlebox {

class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> out) : rest_(out) {}

  std::size_t remaining() const { return rest_.size(); }

  bool write_u16(std::uint16_t value) { return write_le(value); }
  bool write_u32(std::uint32_t value) { return write_le(value); }
  bool write_u64(std::uint64_t value) { return write_le(value); }

  bool write_bytes(std::span<const std::uint8_t> bytes) {
    if (rest_.size() < bytes.size()) return false;
    if (!bytes.empty()) std::memcpy(rest_.data(), bytes.data(), bytes.size());
    rest_ = rest_.subspan(bytes.size());
    return true;
  }

  // The next `n` bytes as a view for the caller to fill (in place, or later), skipped over.
  bool take(std::size_t n, std::span<std::uint8_t>* out) {
    if (rest_.size() < n) return false;
    *out = rest_.first(n);
    rest_ = rest_.subspan(n);
    return true;
  }

 private:
  template <class T>
  bool write_le(T value) {
    if (rest_.size() < sizeof(T)) return false;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      rest_[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    rest_ = rest_.subspan(sizeof(T));
    return true;
  }

  std::span<std::uint8_t> rest_;
};

}  // namespace tindlebox
