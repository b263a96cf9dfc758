// A bounded cursor over an outside byte buffer: every read is checked against what is left
// and moves the cursor only when it succeeds, so a parser built on it does no pointer
// arithmetic of its own. Integers are unsigned little-endian, as in the vault file. ByteWriter
// (byte_writer.h) is its counterpart for building such layouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tindlebox {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t remaining() const { return data_.size(); }

  bool read_u16(std::uint16_t* out) { return read_le(out); }
  bool read_u32(std::uint32_t* out) { return read_le(out); }
  bool read_u64(std::uint64_t* out) { return read_le(out); }

  template <std::size_t N>
  bool read_array(std::array<std::uint8_t, N>* out) {
    if (data_.size() < N) return false;
    std::memcpy(out->data(), data_.data(), N);
    data_ = data_.subspan(N);
    return true;
  }

  // A view of the next `n` bytes inside the buffer (no copy). `n` is taken in 64 bits, as the
  // file's lengths are stored, and checked against what is left before it is narrowed to
  // size_t, which has 32 bits on 32-bit ABIs.
  bool read_bytes(std::uint64_t n, std::span<const std::uint8_t>* out) {
    if (n > data_.size()) return false;
    const auto length = static_cast<std::size_t>(n);
    *out = data_.first(length);
    data_ = data_.subspan(length);
    return true;
  }

 private:
  template <class T>
  bool read_le(T* out) {
    if (data_.size() < sizeof(T)) return false;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value |= static_cast<T>(static_cast<T>(data_[i]) << (8 * i));
    }
    *out = value;
    data_ = data_.subspan(sizeof(T));
    return true;
  }

  std::span<const std::uint8_t> data_;
};

}  // namespace tindlebox
