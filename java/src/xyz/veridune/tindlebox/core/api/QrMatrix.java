package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;
import java.util.Arrays;

/**
 * The modules of a QR Code, for painting: {@link #getSize()} × {@link #getSize()} dark or light
 * squares, without the quiet zone (leave a light border of four modules around it). Immutable;
 * equal when the modules are.
 *
 * <p>The matrix of a recovery key encodes the key: {@link #toString()} shows only the size, and
 * the matrix should live no longer than the screen that shows it.
 */
@AnyThread
public final class QrMatrix {
  private final int size;
  /** Row by row from the top, each row from the left. */
  private final boolean[] dark;

  QrMatrix(int size, boolean[] dark) {
    this.size = size;
    this.dark = dark;
  }

  /** The number of modules on one side: 21 for version 1 up to 177 for version 40. */
  public int getSize() {
    return size;
  }

  /**
   * Whether a module is dark.
   *
   * @param row from 0 (top) to {@link #getSize()} − 1
   * @param column from 0 (left) to {@link #getSize()} − 1
   * @return true for a dark module
   * @throws IndexOutOfBoundsException outside the matrix
   */
  public boolean isDark(int row, int column) {
    if (row < 0 || row >= size || column < 0 || column >= size) {
      throw new IndexOutOfBoundsException("module " + row + "," + column + " of " + size);
    }
    return dark[row * size + column];
  }

  /**
   * The modules as a grid: {@code grid[row][column]}, true for dark. A new array on every call.
   *
   * @return {@link #getSize()} rows of {@link #getSize()} modules
   */
  @NonNull
  public boolean[][] toGrid() {
    final boolean[][] grid = new boolean[size][];
    for (int row = 0; row < size; ++row) {
      grid[row] = Arrays.copyOfRange(dark, row * size, (row + 1) * size);
    }
    return grid;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    if (this == other) return true;
    if (!(other instanceof QrMatrix)) return false;
    final QrMatrix that = (QrMatrix) other;
    return size == that.size && Arrays.equals(dark, that.dark);
  }

  @Override
  public int hashCode() {
    return 31 * size + Arrays.hashCode(dark);
  }

  /** Only the size: the modules may encode a recovery key. */
  @NonNull
  @Override
  public String toString() {
    return "QrMatrix[size=" + size + "]";
  }
}
