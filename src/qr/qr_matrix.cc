#include "qr/qr_matrix.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <qrcodegen/qrcodegen.hpp>

#include "base/messages.h"

namespace tindlebox {
namespace {

constexpr std::size_t kMaxTextBytes = 2048;

std::string render(const qrcodegen::QrCode& code) {
  const int width = code.getSize();
  const std::size_t modules = static_cast<std::size_t>(width) * static_cast<std::size_t>(width);
  std::string out;
  // Width digits (at most three) and the line feed fit in the spare bytes, so a version-40
  // symbol is written without growing the buffer.
  out.reserve(modules + 16);
  out += std::to_string(width);
  out.push_back('\n');
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(code.getModule(x, y) ? '1' : '0');
  }
  return out;
}

}  // namespace

Result<std::string> qr_matrix(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextBytes) {
    return CoreError::InvalidInput(detail_text::kQrText);
  }
  // qrcodegen reports failure by throwing; nothing of it may escape this function.
  try {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // One byte segment of the UTF-8 as it is (NUL bytes included, no ECI); level M stays M
    // (no boost) so that every caller gets the same level whatever the text's length.
    const std::vector<qrcodegen::QrSegment> segments{qrcodegen::QrSegment::makeBytes(bytes)};
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
        segments, qrcodegen::QrCode::Ecc::MEDIUM, qrcodegen::QrCode::MIN_VERSION,
        qrcodegen::QrCode::MAX_VERSION, /*mask=*/-1, /*boostEcl=*/false);
    return render(code);
  } catch (const qrcodegen::data_too_long&) {
    return CoreError::InvalidInput(detail_text::kQrTooLong);
  } catch (...) {
    return CoreError::Internal();
  }
}

}  // namespace tindlebox
