package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * One word of a stored phrase, in a holder of its own: {@link #close()} overwrites it with zeros.
 * Use it in a try-with-resources block and close it as soon as the word has been shown.
 *
 * <p>Copies at the edge: {@link #copyUtf8()} and {@link #toChars()} return new arrays, which the
 * caller overwrites once done. {@link #close()} and {@link #destroy()} are the same and may be
 * called more than once; a closed holder throws {@link IllegalStateException}. Not for use by
 * several threads at once. {@link #toString()} never shows the word, and {@code equals} is
 * identity.
 */
@AnyThread
public final class RevealedWord extends SecretHolder {
  RevealedWord(byte[] utf8) {
    super(utf8);
  }

  /**
   * A copy of the word's UTF-8 bytes (NFKD).
   *
   * @return a new array, which the caller overwrites with zeros once done
   * @throws IllegalStateException when the holder is closed
   */
  @NonNull
  public byte[] copyUtf8() {
    return held().clone();
  }

  /**
   * The word as characters, for a text field that takes a {@code char[]}: a new array that the
   * caller owns and overwrites with zeros once done (a {@link String} of the word could not be
   * wiped). The decoder's own buffer is overwritten before this returns.
   *
   * @return the characters of the word
   * @throws IllegalStateException when the holder is closed
   */
  @NonNull
  public char[] toChars() {
    final byte[] utf8 = held();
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
}
