package xyz.veridune.tindlebox.demo;

import xyz.veridune.tindlebox.core.api.QrMatrix;

/**
 * Draws a {@link QrMatrix} in a terminal, so that the code can be scanned from the screen.
 *
 * <p>Each character cell holds two modules stacked vertically ('█', '▀', '▄', ' '), which makes the
 * modules about square in a usual terminal font. The four-module quiet zone that a reader needs is
 * drawn around the symbol. A block character shows the terminal's foreground colour and a space its
 * background, so light modules are drawn as blocks and dark modules as spaces: then the symbol is
 * dark on light exactly when the foreground is the lighter colour. {@link #render} makes that so on
 * every terminal by setting white on black explicitly with ANSI colours (reverse video or the
 * default colours would depend on the terminal's theme); {@link #renderPlain} leaves the colours
 * alone, for a light-on-dark terminal or output that must stay free of escape sequences.
 */
public final class TerminalQr {
  private static final int QUIET_ZONE = 4;
  private static final String WHITE_ON_BLACK = "\u001b[97;40m";
  private static final String RESET = "\u001b[0m";

  private TerminalQr() {}

  /** The symbol with its quiet zone, in white on black set by ANSI escape sequences. */
  public static String render(QrMatrix matrix) {
    return draw(matrix, true);
  }

  /** The symbol with its quiet zone, in the terminal's own colours (right for light on dark). */
  public static String renderPlain(QrMatrix matrix) {
    return draw(matrix, false);
  }

  private static String draw(QrMatrix matrix, boolean ansi) {
    final int width = matrix.getSize();
    final int side = width + 2 * QUIET_ZONE;
    final StringBuilder out = new StringBuilder((side + 16) * (side / 2 + 1));
    for (int y = 0; y < side; y += 2) {
      if (ansi) out.append(WHITE_ON_BLACK);
      for (int x = 0; x < side; ++x) {
        final boolean upperLight = !isDark(matrix, x - QUIET_ZONE, y - QUIET_ZONE);
        // Below an odd number of rows the last cell's lower half is more quiet zone.
        final boolean lowerLight = !isDark(matrix, x - QUIET_ZONE, y + 1 - QUIET_ZONE);
        out.append(upperLight ? (lowerLight ? '█' : '▀') : (lowerLight ? '▄' : ' '));
      }
      // Reset before the line feed so that no terminal paints the rest of the line black.
      if (ansi) out.append(RESET);
      out.append('\n');
    }
    return out.toString();
  }

  /** Whether the module at column x, row y is dark; outside the symbol is the quiet zone. */
  private static boolean isDark(QrMatrix matrix, int x, int y) {
    final int size = matrix.getSize();
    return y >= 0 && y < size && x >= 0 && x < size && matrix.isDark(y, x);
  }
}
