package xyz.veridune.tindlebox.core.api;

import androidx.annotation.NonNull;
import java.util.Arrays;
import javax.security.auth.Destroyable;

/**
 * What {@link DeviceKey} and {@link RevealedWord} share: an array of their own that nothing else
 * holds, overwritten with zeros on {@link #close()} (or {@link #destroy()}, the same), after which
 * reading it throws {@link IllegalStateException}. {@link #toString()} shows only whether the
 * secret is still held.
 */
abstract class SecretHolder implements AutoCloseable, Destroyable {
  private final byte[] secret;
  private volatile boolean closed;

  SecretHolder(byte[] secret) {
    this.secret = secret;
  }

  /** The holder's own array, never handed to the app. */
  final byte[] held() {
    if (closed)
      throw new IllegalStateException(getClass().getSimpleName() + " is closed");
    return secret;
  }

  /** Whether {@link #close()} was called. */
  public final boolean isClosed() {
    return closed;
  }

  /** Overwrites the secret with zeros. Never throws; closing twice is harmless. */
  @Override
  public final void close() {
    closed = true;
    Arrays.fill(secret, (byte) 0);
  }

  /** The same as {@link #close()}. */
  @Override
  public final void destroy() {
    close();
  }

  /** The same as {@link #isClosed()}. */
  @Override
  public final boolean isDestroyed() {
    return closed;
  }

  /** Never the secret: only whether it is still held. */
  @NonNull
  @Override
  public final String toString() {
    return getClass().getSimpleName() + (closed ? "[closed]" : "[held]");
  }
}
