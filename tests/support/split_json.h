// A JSON text handed to the reader in pieces of a fixed length (the last one shorter), each
// piece a copy of its own so that reading past a piece's end is caught by the sanitizers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "vault/json_reader.h"

namespace tindlebox::testing {

class SplitJson final : public JsonPieces {
 public:
  SplitJson(std::span<const std::uint8_t> text, std::size_t piece_bytes)
      : text_(text), piece_bytes_(piece_bytes == 0 ? 1 : piece_bytes) {}

  std::span<const std::uint8_t> next() override {
    const std::size_t n = std::min(piece_bytes_, text_.size());
    piece_.assign(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(n));
    text_ = text_.subspan(n);
    return piece_;
  }

 private:
  std::span<const std::uint8_t> text_;
  std::size_t piece_bytes_;
  std::vector<std::uint8_t> piece_;
};

}  // namespace tindlebox::testing
