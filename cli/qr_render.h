// Draws a QR matrix text of the library (the width, a line feed, then width × width '1' dark
// and '0' light) for a terminal: with half blocks two modules per character cell, stacked ('█',
// '▀', '▄', ' '), which makes them about square in a usual font; with full blocks one module
// per two cells of a row ("██" or "  "), twice as large. Light modules are drawn as blocks (the
// foreground), dark ones as spaces, with a light quiet zone around the symbol.
#pragma once

#include <optional>
#include <string_view>

#include "platform/secret.h"

namespace tindlebox::cli {

// The drawing, in a wiping buffer since the symbol may encode a secret. With `ansi_colours`
// every line is set white on black explicitly, so the symbol reads dark on light whatever the
// terminal's theme; without, the terminal's own colours are used (right for light on dark).
// nullopt if `matrix` is not a complete matrix text.
struct QrStyle {
  bool full_blocks = false;
  int quiet_zone = 4;         // modules left, right and above the symbol
  int bottom_quiet_zone = 4;  // below it
};
std::optional<SecretText> render_qr(std::string_view matrix, bool ansi_colours,
                                    const QrStyle& style = {});

}  // namespace tindlebox::cli
