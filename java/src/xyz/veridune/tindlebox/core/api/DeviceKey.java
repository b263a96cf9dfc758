package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import java.util.Objects;

/**
 * The device key of a vault (its 32-byte data key) in a holder of its own copy: {@link #close()}
 * overwrites that copy with zeros. Whoever holds these bytes can read the vault without password
 * and recovery key: keep them only in the platform's protected key storage (for example encrypted
 * under a key of the Android Keystore) and close the holder as soon as they are stored or used.
 *
 * <p>Copies at the edge: {@link #of} copies the caller's array, and {@link #copyBytes()} returns a
 * new array; the caller overwrites both of those arrays once done. {@link #close()} and {@link
 * #destroy()} are the same and may be called more than once; a closed holder throws {@link
 * IllegalStateException}. Not for use by several threads at once. {@link #toString()} never shows
 * the key, and {@code equals} is identity.
 */
@AnyThread
public final class DeviceKey extends SecretHolder {
  /** The length of a device key in bytes. */
  public static final int LENGTH = 32;

  private DeviceKey(byte[] key) {
    super(key);
  }

  /**
   * A holder of a copy of a device key read back from the app's key storage; the caller overwrites
   * its own array afterwards.
   *
   * @param key the 32 bytes {@link Tindlebox#exportDeviceKey()} once gave
   * @return the holder of the copy
   * @throws NullPointerException for {@code null}
   * @throws IllegalArgumentException for another length than {@link #LENGTH}
   */
  @NonNull
  public static DeviceKey of(@NonNull byte[] key) {
    Objects.requireNonNull(key, "key");
    if (key.length != LENGTH) {
      throw new IllegalArgumentException(
          "a device key has " + LENGTH + " bytes, not " + key.length);
    }
    return new DeviceKey(key.clone());
  }

  /** A holder that takes over a new array nothing else holds (a result of the library). */
  static DeviceKey owning(byte[] key) {
    return new DeviceKey(key);
  }

  /**
   * A copy of the key's bytes, for the app's key storage.
   *
   * @return a new array of 32 bytes, which the caller overwrites with zeros once it is stored
   * @throws IllegalStateException when the holder is closed
   */
  @NonNull
  public byte[] copyBytes() {
    return held().clone();
  }
}
