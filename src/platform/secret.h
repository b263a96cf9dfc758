// Containers for secrets. SecretBytes and SecretText allocate through WipingAllocator, whose
// deallocate zeroes the whole block: destruction, growth (the old buffer) and copies are all
// covered by that one place, and no secret ever sits in a short-string buffer. SecretArray
// holds a fixed-size key and wipes it in its destructor. Both take their memory from the locked
// pages of platform/locked_pages.h (ordinary memory for blocks above its limit, or when the
// system locks no more).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/locked_pages.h"
#include "platform/wipe.h"

namespace tindlebox {

template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocate_secret(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { release_secret(p, n * sizeof(T)); }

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

// A fixed-size secret (a key or a nonce-sized secret), zero when made, wiped when it goes out of
// scope. Its bytes live in the secret pages, not in the object: making one or a copy takes a
// block, which is why it may throw std::bad_alloc. A move hands the block over and cannot throw;
// the moved-from array holds nothing and may only be destroyed or assigned to.
template <std::size_t N>
class SecretArray {
 public:
  SecretArray() : bytes_(static_cast<std::uint8_t*>(allocate_secret(N))) {}
  explicit SecretArray(std::span<const std::uint8_t, N> from) : SecretArray() {
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = from[i];
  }
  SecretArray(const SecretArray& other) : SecretArray(other.span()) {}
  SecretArray(SecretArray&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = nullptr; }
  SecretArray& operator=(const SecretArray& other) {
    if (bytes_ == nullptr) bytes_ = static_cast<std::uint8_t*>(allocate_secret(N));
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = other.bytes_[i];
    return *this;
  }
  SecretArray& operator=(SecretArray&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~SecretArray() { release_secret(bytes_, N); }

  std::uint8_t* data() noexcept { return bytes_; }
  const std::uint8_t* data() const noexcept { return bytes_; }
  static constexpr std::size_t size() noexcept { return N; }
  std::span<std::uint8_t, N> span() noexcept { return std::span<std::uint8_t, N>(bytes_, N); }
  std::span<const std::uint8_t, N> span() const noexcept {
    return std::span<const std::uint8_t, N>(bytes_, N);
  }
  std::uint8_t& operator[](std::size_t i) noexcept { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const noexcept { return bytes_[i]; }

 private:
  std::uint8_t* bytes_;
};

using Key32 = SecretArray<32>;

}  // namespace tindlebox
