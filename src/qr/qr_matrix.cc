// The text goes into the symbol without passing through qrcodegen's segments and bit buffer:
// the data codewords (mode, count, the text's bytes, terminator, padding) are laid out here in a
// buffer that is wiped, and handed to the QrCode constructor, which adds the error correction,
// places the modules and chooses the mask. Once the matrix text is written, the symbol's
// modules are overwritten in place with those of an empty symbol. What qrcodegen still keeps
// for a moment and frees unwiped is described in docs/threat-model.md.
#include "qr/qr_matrix.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <qrcodegen/qrcodegen.hpp>

#include "base/messages.h"
#include "platform/wipe.h"

namespace tindlebox {
namespace {

constexpr std::size_t kMaxTextBytes = 2048;
constexpr int kMaxVersion = 40;
constexpr std::uint32_t kByteModeIndicator = 0b0100;

// Data codewords of versions 1 to 40 at error-correction level M (ISO/IEC 18004, table 7).
constexpr std::array<std::uint16_t, kMaxVersion> kDataCodewordsM = {
    16,   28,   44,   64,   86,   108,  124,  154,  182,  216,  254,  290,  334,  365,
    415,  453,  507,  563,  627,  669,  714,  782,  860,  914,  1000, 1062, 1128, 1193,
    1267, 1373, 1455, 1541, 1631, 1725, 1812, 1914, 1992, 2102, 2216, 2334};

int count_bits(int version) { return version <= 9 ? 8 : 16; }

// The smallest version whose data codewords hold one byte segment of `length` bytes, or 0.
int version_for(std::size_t length) {
  for (int version = 1; version <= kMaxVersion; ++version) {
    const std::size_t bits = 4 + static_cast<std::size_t>(count_bits(version)) + 8 * length;
    if (bits <= 8 * std::size_t{kDataCodewordsM[version - 1]}) return version;
  }
  return 0;
}

// Data codewords in the vector type the QrCode constructor takes, wiped before release.
class Codewords {
 public:
  explicit Codewords(std::size_t count) : bytes_(count, 0) {}
  ~Codewords() { secure_wipe(bytes_.data(), bytes_.size()); }
  Codewords(const Codewords&) = delete;
  Codewords& operator=(const Codewords&) = delete;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // Appends the low `count` bits of `value`, most significant first.
  void append(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++bit_) {
      if (((value >> i) & 1U) != 0) {
        bytes_[bit_ / 8] |= static_cast<std::uint8_t>(0x80U >> (bit_ % 8));
      }
    }
  }

  // Terminator, zero bits to the byte boundary, then the alternating pad bytes.
  void finish() {
    const std::size_t capacity = bytes_.size() * 8;
    bit_ += std::min<std::size_t>(4, capacity - bit_);
    bit_ = (bit_ + 7) / 8 * 8;
    for (std::uint8_t pad = 0xEC; bit_ < capacity; pad ^= 0xEC ^ 0x11) append(pad, 8);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bit_ = 0;
};

SecretText render(const qrcodegen::QrCode& code) {
  const int width = code.getSize();
  const std::size_t modules = static_cast<std::size_t>(width) * static_cast<std::size_t>(width);
  SecretText out;
  // Width digits (at most three) and the line feed fit in the spare bytes, so a version-40
  // symbol is written without growing the buffer.
  out.reserve(modules + 16);
  out.append(std::to_string(width));
  out.push_back('\n');
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(code.getModule(x, y) ? '1' : '0');
  }
  return out;
}

// Copy-assigning a symbol of the same version writes its modules into the storage of `code`'s
// (a same-sized vector copies in place); the empty symbol carries nothing of the text.
void blank_modules(qrcodegen::QrCode& code, int version) {
  const Codewords empty(kDataCodewordsM[version - 1]);
  const qrcodegen::QrCode blank(version, qrcodegen::QrCode::Ecc::MEDIUM, empty.bytes(),
                                code.getMask());
  code = blank;
  // The stores above must not be dropped as dead before the symbol's destruction frees them.
  asm volatile("" : : "r"(&code) : "memory");
}

}  // namespace

Result<SecretText> qr_matrix(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextBytes) {
    return CoreError::InvalidInput(detail_text::kQrText);
  }
  const int version = version_for(text.size());
  if (version == 0) return CoreError::InvalidInput(detail_text::kQrTooLong);
  // qrcodegen reports failure by throwing; nothing of it may escape this function.
  try {
    // One byte segment of the UTF-8 as it is (NUL bytes included, no ECI), level M as asked
    // (no boost, so that every caller gets the same level whatever the text's length).
    Codewords data(kDataCodewordsM[version - 1]);
    data.append(kByteModeIndicator, 4);
    data.append(static_cast<std::uint32_t>(text.size()), count_bits(version));
    for (const char c : text) data.append(static_cast<std::uint8_t>(c), 8);
    data.finish();
    qrcodegen::QrCode code(version, qrcodegen::QrCode::Ecc::MEDIUM, data.bytes(), /*msk=*/-1);
    SecretText matrix = render(code);
    blank_modules(code, version);
    return matrix;
  } catch (...) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
