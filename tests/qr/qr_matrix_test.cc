#include "qr/qr_matrix.h"

#include <gtest/gtest.h>

#include <qrcodegen/qrcodegen.hpp>

#include <string>
#include <vector>

#include "base/core_error.h"
#include "qr/matrix_text.h"

namespace tindlebox {
namespace {

using testing::format_data;
using testing::parse_matrix;
using testing::read_format_words;
using testing::version_of;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(QrMatrixTest, OneCharacterIsAVersion1Symbol) {
  auto result = qr_matrix("A");
  ASSERT_TRUE(result.ok());
  const std::string text(result.value().view());
  EXPECT_EQ(text.size(), 444u);
  EXPECT_EQ(text.substr(0, 3), "21\n");
  EXPECT_EQ(text.substr(3, 8), "11111110");  // finder row, then its light separator
  ASSERT_TRUE(parse_matrix(text).has_value());
}

struct BoundCase {
  const char* what;
  std::string text;
  bool accepted;
};

TEST(QrMatrixTest, BoundsCountUtf8Bytes) {
  const std::vector<BoundCase> cases = {
      {"empty", "", false},
      {"one byte", "x", true},
      {"NUL only", std::string(1, '\0'), true},
      {"2048 ASCII", std::string(2048, 'a'), true},
      {"2049 ASCII", std::string(2049, 'a'), false},
      {"1000 two-byte characters", repeat("ä", 1000), true},
      {"700 three-byte characters", repeat("€", 700), false},
      {"512 four-byte characters", repeat("\U0001F511", 512), true},
      {"last character crosses the bound", std::string(2047, 'a') + "ä", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = qr_matrix(c.text);
    ASSERT_EQ(result.ok(), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(parse_matrix(result.value().view()).has_value());
    } else {
      EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(error_message(result.error()), "Eingabe ist ungültig: QR-Inhalt ist ungültig");
    }
  }
}

// Byte-mode capacities at level M of the QR Code standard: version 1 holds 14 bytes, 2 holds 26,
// 10 holds 213 (the first version with a 16-bit character count).
TEST(QrMatrixTest, ChoosesTheSmallestVersionAtLevelM) {
  const std::vector<std::pair<std::size_t, int>> cases = {{14, 1}, {15, 2},   {26, 2},
                                                          {27, 3}, {213, 10}, {214, 11}};
  for (const auto& [bytes, version] : cases) {
    SCOPED_TRACE(bytes);
    auto result = qr_matrix(std::string(bytes, 'z'));
    ASSERT_TRUE(result.ok());
    auto modules = parse_matrix(result.value().view());
    ASSERT_TRUE(modules.has_value());
    EXPECT_EQ(version_of(modules->width), version);
  }
}

// Texts of many sizes and kinds, for the properties every symbol must have.
std::vector<std::string> sample_texts() {
  return {"A",
          "0123456789",  // digits: still one byte segment, no numeric-mode shortcut needed
          std::string("a\0b\0c", 5),
          "Grüße aus Köln",
          repeat("\U0001F511", 100),
          std::string(2048, 'a'),
          repeat("ä", 1024)};
}

TEST(QrMatrixTest, EverySymbolHasItsFixedPatterns) {
  for (const auto& text : sample_texts()) {
    SCOPED_TRACE(text.size());
    auto result = qr_matrix(text);
    ASSERT_TRUE(result.ok());
    const std::string out(result.value().view());
    auto modules = parse_matrix(out);
    ASSERT_TRUE(modules.has_value());
    const int n = modules->width;
    ASSERT_NE(version_of(n), 0) << n;
    EXPECT_EQ(out.size(), std::to_string(n).size() + 1 + static_cast<std::size_t>(n) * n);

    const std::string_view cells = std::string_view(out).substr(std::to_string(n).size() + 1);
    const std::string_view first_row = cells.substr(0, n);
    const std::string_view last_row = cells.substr(static_cast<std::size_t>(n - 1) * n, n);
    EXPECT_EQ(first_row.substr(0, 7), "1111111");
    EXPECT_EQ(first_row.substr(n - 7), "1111111");
    EXPECT_EQ(last_row.substr(0, 7), "1111111");

    // The module beside the lower-left finder is always dark; a transposed or mirrored
    // matrix would put a format bit there instead.
    EXPECT_TRUE(modules->at(8, n - 8));
    // Timing patterns: row 6 and column 6 alternate between the finders, dark on even indexes.
    for (int i = 8; i < n - 8; ++i) {
      EXPECT_EQ(modules->at(i, 6), i % 2 == 0) << i;
      EXPECT_EQ(modules->at(6, i), i % 2 == 0) << i;
    }
  }
}

TEST(QrMatrixTest, FormatInformationSaysLevelM) {
  // "A" fits version 1 even at level H, so a level boosted to the best that fits would show
  // here; 14 bytes fill version 1 at M exactly.
  std::vector<std::string> texts = sample_texts();
  texts.push_back(std::string(14, 'q'));
  for (const auto& text : texts) {
    SCOPED_TRACE(text.size());
    auto result = qr_matrix(text);
    ASSERT_TRUE(result.ok());
    auto modules = parse_matrix(result.value().view());
    ASSERT_TRUE(modules.has_value());
    const auto words = read_format_words(*modules);
    EXPECT_EQ(words.first, words.second);
    const auto data = format_data(words.first);
    ASSERT_TRUE(data.has_value()) << std::hex << words.first;
    EXPECT_EQ(*data >> 3, testing::kLevelM);
  }
}

TEST(QrMatrixTest, NulBytesAreData) {
  auto with_nul = qr_matrix(std::string("ab\0cd", 5));
  auto cut_at_nul = qr_matrix("ab");
  ASSERT_TRUE(with_nul.ok());
  ASSERT_TRUE(cut_at_nul.ok());
  EXPECT_NE(with_nul.value().view(), cut_at_nul.value().view());
}

// Whether qrcodegen fits a byte segment of `length` bytes into version `version` or below.
bool fits(std::size_t length, int version) {
  try {
    static_cast<void>(qrcodegen::QrCode::encodeSegments(
        {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(length, 0))},
        qrcodegen::QrCode::Ecc::MEDIUM, 1, version, /*mask=*/0, false));
    return true;
  } catch (const qrcodegen::data_too_long&) {
    return false;
  }
}

// The library lays out the data codewords itself; qrcodegen's own path from one byte segment
// (level M, no boost, any mask) must give the very same symbol. Tried at each version's largest
// text and one byte over it, as qrcodegen counts them, with contents of every byte value.
TEST(QrMatrixTest, SameSymbolAsTheEncodersOwnSegmentPath) {
  const auto reference = [](const std::string& text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
        {qrcodegen::QrSegment::makeBytes(bytes)}, qrcodegen::QrCode::Ecc::MEDIUM,
        qrcodegen::QrCode::MIN_VERSION, qrcodegen::QrCode::MAX_VERSION, -1, false);
    std::string out = std::to_string(code.getSize()) + "\n";
    for (int y = 0; y < code.getSize(); ++y) {
      for (int x = 0; x < code.getSize(); ++x) out.push_back(code.getModule(x, y) ? '1' : '0');
    }
    return out;
  };
  std::vector<std::size_t> lengths = {1};
  std::size_t low = 1;  // fits the version below
  for (int version = 1; version <= 40 && low < 2048; ++version) {
    std::size_t high = 2332;  // never fits
    while (high - low > 1) {
      const std::size_t mid = (low + high) / 2;
      (fits(mid, version) ? low : high) = mid;
    }
    if (low >= 2048) break;
    lengths.push_back(low);
    lengths.push_back(low + 1);
  }
  lengths.push_back(2048);
  ASSERT_EQ(lengths.size(), 1u + 2 * 37 + 1);  // 2048 bytes take version 38
  for (const std::size_t length : lengths) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + length) & 0xFF);
    auto result = qr_matrix(text);
    ASSERT_TRUE(result.ok()) << length;
    EXPECT_EQ(std::string(result.value().view()), reference(text)) << length << " bytes";
  }
}

}  // namespace
}  // namespace tindlebox
