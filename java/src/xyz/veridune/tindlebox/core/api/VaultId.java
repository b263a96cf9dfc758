package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;

/**
 * The identifier of a vault, the same in every file of that vault: for telling stored vaults
 * apart, not secret. Immutable; equal when the identifiers are.
 */
@AnyThread
public final class VaultId {
  private final String hex;

  VaultId(String hex) {
    this.hex = hex;
  }

  /** The identifier as 32 lowercase hexadecimal digits. */
  @NonNull
  public String getHex() {
    return hex;
  }

  /**
   * The identifier's 16 bytes, in the order the file stores them.
   *
   * @return a new array on every call
   */
  @NonNull
  public byte[] toBytes() {
    final byte[] bytes = new byte[16];
    for (int i = 0; i < 16; ++i) {
      bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
    }
    return bytes;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    return this == other || other instanceof VaultId && hex.equals(((VaultId) other).hex);
  }

  @Override
  public int hashCode() {
    return hex.hashCode();
  }

  /** The 32 hexadecimal digits, as {@link #getHex()}. */
  @NonNull
  @Override
  public String toString() {
    return hex;
  }
}
