package xyz.veridune.tindlebox.core.api;

import java.util.Arrays;

/**
 * The device key of a vault (its 32-byte data key), owned: {@link #close()} overwrites it with
 * zeros. Whoever holds these bytes can read the vault without password and recovery key: keep them
 * only in the platform's protected key storage (for example encrypted under a key of the Android
 * Keystore) and close the holder as soon as they are stored or used.
 *
 * <p>Not thread-safe; {@link #close()} may be called more than once. {@link #toString()} never
 * shows the key, and {@code equals} is identity.
 */
public final class DeviceKey implements AutoCloseable {
  private final byte[] key;
  private boolean closed;

  private DeviceKey(byte[] key) {
    this.key = key;
  }

  /**
   * Takes ownership of a device key read back from the app's key storage, without copying it:
   * {@link #close()} overwrites the caller's array.
   *
   * @param key the 32 bytes {@link Tindlebox#exportDeviceKey()} once gave (another length is
   *     refused when the key is used, with {@code INVALID_INPUT})
   * @return the holder of that array
   * @throws NullPointerException for {@code null}
   */
  public static DeviceKey adopt(byte[] key) {
    if (key == null) throw new NullPointerException("key");
    return new DeviceKey(key);
  }

  /**
   * The key's bytes, the holder's own array: not a copy. It is zeros after {@link #close()};
   * keep no other reference to it.
   *
   * @return the array
   * @throws IllegalStateException when the holder is closed
   */
  public byte[] bytes() {
    if (closed) throw new IllegalStateException("DeviceKey is closed");
    return key;
  }

  /** Whether {@link #close()} was called. */
  public boolean isClosed() {
    return closed;
  }

  /** Overwrites the key with zeros. Never throws; closing twice is harmless. */
  @Override
  public void close() {
    Arrays.fill(key, (byte) 0);
    closed = true;
  }

  /** Never the key: only whether it is still held. */
  @Override
  public String toString() {
    return closed ? "DeviceKey[closed]" : "DeviceKey[held]";
  }
}
