#include "cli/key_display.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

#include "cli/display.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "cli/qr_render.h"
#include "cli/texts.h"
#include "cli/wrapped_output.h"
#include "native/methods.h"

namespace tindlebox::cli {
namespace {

// The matrix encodes the key, so it comes in a wiping buffer like the drawing made of it.
SecretText qr_drawing(const SecretText& key, bool ansi_colours, const QrStyle& style = {}) {
  const SecretText matrix = take(methods::qr_matrix(key.view()));
  std::optional<SecretText> drawing = render_qr(matrix.view(), ansi_colours, style);
  if (!drawing) fail(CoreError::Internal());
  return std::move(*drawing);
}

// Rows that `text` takes on a terminal `columns` wide, each of its lines wrapped.
std::size_t rows_of(std::string_view text, std::size_t columns) {
  std::size_t rows = 0;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    rows += std::max<std::size_t>(1, (display_width(line) + columns - 1) / columns);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return rows;
}

// Cells of one line of the drawing, its colour sequences not counted.
std::size_t drawn_width(std::string_view line) {
  std::string cells;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\033') {
      while (i < line.size() && line[i] != 'm') ++i;
      continue;
    }
    cells.push_back(line[i]);
  }
  return display_width(cells);
}

}  // namespace

void show_recovery_key(const SecretText& key, bool with_qr) {
  SecretText line(key.view());
  line.push_back('\n');
  print(line.view());
  if (with_qr) {
    const SecretText drawing = qr_drawing(key, ::isatty(STDOUT_FILENO) != 0);
    print("\n");
    print(drawing.view());
  }
  print_error_text(text::kRecoveryKeyAdvice);
}

void show_recovery_key_on_screen(const SecretText& key, bool with_qr, std::size_t rows,
                                 std::size_t columns, std::size_t rows_after, bool with_advice) {
  columns = std::max<std::size_t>(columns, 1);
  const std::size_t key_rows =
      rows_of(key.view(), columns) + (with_advice ? rows_of(text::kRecoveryKeyAdvice, columns) : 0);
  if (with_qr) {
    // The largest drawing that fits with the key and what follows: full blocks, then half
    // blocks, then half blocks with a narrower quiet zone (two modules, one below), which
    // readers still take and which fits a 37-module symbol in 80 × 24.
    constexpr std::array<QrStyle, 3> kStyles{QrStyle{true, 4, 4}, QrStyle{false, 4, 4},
                                             QrStyle{false, 2, 1}};
    std::size_t qr_columns = 0;
    std::size_t needed = 0;
    bool shown = false;
    for (const QrStyle& style : kStyles) {
      const SecretText drawing = qr_drawing(key, true, style);
      const std::string_view view = drawing.view();
      const std::size_t qr_rows =
          static_cast<std::size_t>(std::count(view.begin(), view.end(), '\n'));
      // Every line of the drawing is as wide as the symbol with its quiet zone.
      qr_columns = drawn_width(view.substr(0, view.find('\n')));
      // A blank row between the drawing and the key, but not with the narrow quiet zone.
      const std::size_t gap = style.bottom_quiet_zone == 4 ? 1 : 0;
      needed = qr_rows + gap + key_rows + rows_after;
      if (needed <= rows && qr_columns <= columns) {
        print(view);
        if (gap != 0) print("\n");
        shown = true;
        break;
      }
    }
    if (!shown) print_text(text::qr_left_out(qr_columns, needed));
  }
  SecretText line(key.view());
  line.push_back('\n');
  print(line.view());
  if (with_advice) print_error_text(text::kRecoveryKeyAdvice);
}

}  // namespace tindlebox::cli
