#include "cli/qr_render.h"

#include <cstddef>

namespace tindlebox::cli {
namespace {

constexpr std::string_view kWhiteOnBlack = "\033[97;40m";
constexpr std::string_view kReset = "\033[0m";

}  // namespace

std::optional<SecretText> render_qr(std::string_view matrix, bool ansi_colours,
                                    const QrStyle& style) {
  const std::size_t feed = matrix.find('\n');
  if (feed == std::string_view::npos || feed < 1 || feed > 3 || matrix[0] == '0') {
    return std::nullopt;
  }
  int width = 0;
  for (std::size_t i = 0; i < feed; ++i) {
    if (matrix[i] < '0' || matrix[i] > '9') return std::nullopt;
    width = width * 10 + (matrix[i] - '0');
  }
  const std::string_view modules = matrix.substr(feed + 1);
  if (modules.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(width)) {
    return std::nullopt;
  }
  for (const char c : modules) {
    if (c != '0' && c != '1') return std::nullopt;
  }
  const auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < width &&
           modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] == '1';
  };

  const int quiet = style.quiet_zone;
  const int columns = width + 2 * quiet;
  const int module_rows = quiet + width + style.bottom_quiet_zone;
  const int step = style.full_blocks ? 1 : 2;
  SecretText out;
  // Each cell is at most 3 bytes of UTF-8; reserving once keeps every byte in one block.
  const auto cells = static_cast<std::size_t>(columns) * (style.full_blocks ? 2 : 1);
  out.reserve((cells * 3 + 16) * static_cast<std::size_t>(module_rows / step + 1));
  for (int y = 0; y < module_rows; y += step) {
    if (ansi_colours) out.append(kWhiteOnBlack);
    for (int x = 0; x < columns; ++x) {
      const bool upper_light = !dark(x - quiet, y - quiet);
      if (style.full_blocks) {
        out.append(upper_light ? "██" : "  ");
        continue;
      }
      // Below an odd number of rows the last cell's lower half is more quiet zone.
      const bool lower_light = y + 1 >= module_rows || !dark(x - quiet, y + 1 - quiet);
      if (upper_light && lower_light) {
        out.append("█");
      } else if (upper_light) {
        out.append("▀");
      } else if (lower_light) {
        out.append("▄");
      } else {
        out.push_back(' ');
      }
    }
    // Reset before the line feed so that no terminal paints the rest of the line black.
    if (ansi_colours) out.append(kReset);
    out.push_back('\n');
  }
  return out;
}

}  // namespace tindlebox::cli
