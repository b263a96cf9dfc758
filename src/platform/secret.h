// Containers for secrets. SecretBytes and SecretText allocate through WipingAllocator, whose
// deallocate zeroes the whole block: destruction, growth (the old buffer) and copies are all
// covered by that one place, and no secret ever sits in a short-string buffer. SecretArray
// holds a fixed-size key on the stack and wipes it in its destructor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "platform/wipe.h"

namespace tindlebox {

template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept {
    secure_wipe(p, n * sizeof(T));
    ::operator delete(p);
  }

  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

inline SecretBytes secret_bytes_of(std::span<const std::uint8_t> data) {
  return SecretBytes(data.begin(), data.end());
}

// An owned UTF-8 text with the wiping guarantee of SecretBytes. It is deliberately not a
// std::basic_string: short strings live inside the string object, where no allocator sees them.
// It has no operator==: a comparison of secrets must not take a time that shows where they
// differ, so code that compares one uses equal_in_constant_time (crypto/compare.h).
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) : bytes_(text.begin(), text.end()) {}

  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  const char* data() const { return bytes_.data(); }
  char* data() { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  void reserve(std::size_t n) { bytes_.reserve(n); }
  void clear() { bytes_.clear(); }
  void push_back(char c) { bytes_.push_back(c); }
  void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::vector<char, WipingAllocator<char>> bytes_;
};

// A fixed-size secret (a key or a nonce-sized secret) wiped when it goes out of scope.
template <std::size_t N>
class SecretArray {
 public:
  SecretArray() noexcept : bytes_{} {}
  explicit SecretArray(std::span<const std::uint8_t, N> from) noexcept {
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = from[i];
  }
  SecretArray(const SecretArray& other) noexcept : bytes_(other.bytes_) {}
  SecretArray& operator=(const SecretArray& other) noexcept {
    bytes_ = other.bytes_;
    return *this;
  }
  ~SecretArray() { secure_wipe(bytes_.data(), N); }

  std::uint8_t* data() noexcept { return bytes_.data(); }
  const std::uint8_t* data() const noexcept { return bytes_.data(); }
  static constexpr std::size_t size() noexcept { return N; }
  std::span<std::uint8_t, N> span() noexcept { return std::span<std::uint8_t, N>(bytes_); }
  std::span<const std::uint8_t, N> span() const noexcept {
    return std::span<const std::uint8_t, N>(bytes_);
  }
  std::uint8_t& operator[](std::size_t i) noexcept { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const noexcept { return bytes_[i]; }

 private:
  std::array<std::uint8_t, N> bytes_;
};

using Key32 = SecretArray<32>;

}  // namespace tindlebox
