// Reads the symbols back with zbar, an independent QR Code reader, and compares the decoded
// bytes with the text's UTF-8.
#include <gtest/gtest.h>
#include <zbar.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qr/matrix_text.h"
#include "qr/qr_matrix.h"

namespace tindlebox {
namespace {

constexpr int kQuietZone = 4;  // modules of light border, as the standard asks of a reader
constexpr int kPixelsPerModule = 4;

// An 8-bit gray image (0 dark, 255 light) of the symbol with its quiet zone.
std::vector<std::uint8_t> render_gray(const testing::Modules& m, int& side) {
  side = (m.width + 2 * kQuietZone) * kPixelsPerModule;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < m.width; ++y) {
    for (int x = 0; x < m.width; ++x) {
      if (!m.at(x, y)) continue;
      for (int dy = 0; dy < kPixelsPerModule; ++dy) {
        const int row = (y + kQuietZone) * kPixelsPerModule + dy;
        for (int dx = 0; dx < kPixelsPerModule; ++dx) {
          pixels[static_cast<std::size_t>(row) * side + (x + kQuietZone) * kPixelsPerModule + dx] =
              0;
        }
      }
    }
  }
  return pixels;
}

// Every QR Code zbar finds in the image, as the raw bytes of its data.
std::vector<std::string> decode(const testing::Modules& m) {
  int side = 0;
  std::vector<std::uint8_t> pixels = render_gray(m, side);
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // Without this zbar guesses a character set for byte-mode data and converts it to UTF-8
  // (bytes that look like Shift-JIS or ISO-8859-1 come back changed); with it the data bytes
  // come back untouched, which is what the comparison needs.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image image(side, side, "Y800", pixels.data(), pixels.size());
  scanner.scan(image);
  std::vector<std::string> found;
  for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
    if (symbol->get_type() == zbar::ZBAR_QRCODE) found.push_back(symbol->get_data());
  }
  return found;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// 2048 bytes of one-, two-, three- and four-byte characters.
std::string mixed_2048() {
  std::string out = repeat("aä€\U0001F600", 204);  // 10 bytes each
  out += "12345678";
  return out;
}

// Long texts make a plain comparison unreadable when it fails.
std::size_t first_difference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

struct DecodeCase {
  const char* what;
  std::string text;
};

TEST(QrDecodeTest, ReaderGetsTheTextsUtf8Back) {
  const std::vector<DecodeCase> cases = {
      {"ASCII", "Hello, World! 0123456789 https://example.org/?q=a&b=c"},
      {"umlauts", "Grüße aus Köln: ÄÖÜ äöü ß"},
      {"outside the BMP", "Schlüssel \U0001F511 und Notenschlüssel \U0001D11E"},
      {"Japanese", "日本語のテキスト"},
      {"NUL bytes", std::string("vor\0nach\0", 9)},
      {"one character", "x"},
      {"1000 two-byte characters", repeat("ö", 1000)},
      {"2048 ASCII", std::string(2048, 'Q')},
      {"2048 mixed", mixed_2048()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = qr_matrix(c.text);
    ASSERT_TRUE(result.ok());
    auto modules = testing::parse_matrix(result.value().view());
    ASSERT_TRUE(modules.has_value());
    const std::vector<std::string> found = decode(*modules);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == c.text)
        << "decoded " << found[0].size() << " bytes, first difference at "
        << first_difference(found[0], c.text);
  }
}

}  // namespace
}  // namespace tindlebox
