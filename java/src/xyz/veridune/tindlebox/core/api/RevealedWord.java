package xyz.veridune.tindlebox.core.api;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * One word of a stored phrase, owned: {@link #close()} overwrites it with zeros. Use it in a
 * try-with-resources block and close it as soon as the word has been shown.
 *
 * <p>Not thread-safe; {@link #close()} may be called more than once. {@link #toString()} never
 * shows the word, and {@code equals} is identity.
 */
public final class RevealedWord implements AutoCloseable {
  private final byte[] utf8;
  private boolean closed;

  RevealedWord(byte[] utf8) {
    this.utf8 = utf8;
  }

  /**
   * The word's UTF-8 bytes (NFKD), the holder's own array: not a copy. It is zeros after {@link
   * #close()}; keep no other reference to it.
   *
   * @return the array
   * @throws IllegalStateException when the holder is closed
   */
  public byte[] utf8() {
    requireOpen();
    return utf8;
  }

  /**
   * The word as characters, for a text field that takes a {@code char[]}: a new array that the
   * caller owns and overwrites with zeros once done (a {@link String} of the word could not be
   * wiped). The decoder's own buffer is overwritten before this returns.
   *
   * @return the characters of the word
   * @throws IllegalStateException when the holder is closed
   */
  public char[] toChars() {
    requireOpen();
    final CharsetDecoder decoder = StandardCharsets.UTF_8.newDecoder()
        .onMalformedInput(CodingErrorAction.REPLACE)
        .onUnmappableCharacter(CodingErrorAction.REPLACE);
    // UTF-8 never gives more UTF-16 units than bytes.
    final char[] room = new char[utf8.length];
    final CharBuffer out = CharBuffer.wrap(room);
    try {
      decoder.decode(ByteBuffer.wrap(utf8), out, true);
      decoder.flush(out);
      return Arrays.copyOf(room, out.position());
    } finally {
      Arrays.fill(room, '\0');
    }
  }

  /** Whether {@link #close()} was called. */
  public boolean isClosed() {
    return closed;
  }

  /** Overwrites the word with zeros. Never throws; closing twice is harmless. */
  @Override
  public void close() {
    Arrays.fill(utf8, (byte) 0);
    closed = true;
  }

  /** Never the word: only whether it is still held. */
  @Override
  public String toString() {
    return closed ? "RevealedWord[closed]" : "RevealedWord[held]";
  }

  private void requireOpen() {
    if (closed) throw new IllegalStateException("RevealedWord is closed");
  }
}
