package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;

/**
 * How a vault file is protected, read from its header without any key: for a screen that explains
 * the protection. Immutable; equal when every field is.
 */
@AnyThread
public final class SecurityInfo {
  private final int formatVersion;
  private final String cipher;
  private final String kdf;
  private final long memoryKib;
  private final long iterations;
  private final long parallelism;
  private final String factorModel;
  private final String padding;

  SecurityInfo(int formatVersion, String cipher, String kdf, long memoryKib, long iterations,
      long parallelism, String factorModel, String padding) {
    this.formatVersion = formatVersion;
    this.cipher = cipher;
    this.kdf = kdf;
    this.memoryKib = memoryKib;
    this.iterations = iterations;
    this.parallelism = parallelism;
    this.factorModel = factorModel;
    this.padding = padding;
  }

  /** The file format's version (1). */
  public int getFormatVersion() {
    return formatVersion;
  }

  /** The cipher of the payload: "XChaCha20-Poly1305". */
  @NonNull
  public String getCipher() {
    return cipher;
  }

  /** The key derivation: "Argon2id v1.3". */
  @NonNull
  public String getKdf() {
    return kdf;
  }

  /** Argon2id's memory in KiB, as the file stores it (131072 for a vault made by this library). */
  public long getMemoryKib() {
    return memoryKib;
  }

  /** Argon2id's passes over the memory, as the file stores it (4). */
  public long getIterations() {
    return iterations;
  }

  /** Argon2id's lanes, as the file stores it (2). */
  public long getParallelism() {
    return parallelism;
  }

  /** How the two factors make the key, as an English sentence. */
  @NonNull
  public String getFactorModel() {
    return factorModel;
  }

  /** How the payload's size is hidden, as an English sentence. */
  @NonNull
  public String getPadding() {
    return padding;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    if (this == other) return true;
    if (!(other instanceof SecurityInfo)) return false;
    final SecurityInfo that = (SecurityInfo) other;
    return formatVersion == that.formatVersion && cipher.equals(that.cipher)
        && kdf.equals(that.kdf) && memoryKib == that.memoryKib && iterations == that.iterations
        && parallelism == that.parallelism && factorModel.equals(that.factorModel)
        && padding.equals(that.padding);
  }

  @Override
  public int hashCode() {
    int h = formatVersion;
    h = 31 * h + cipher.hashCode();
    h = 31 * h + kdf.hashCode();
    h = 31 * h + Long.hashCode(memoryKib);
    h = 31 * h + Long.hashCode(iterations);
    h = 31 * h + Long.hashCode(parallelism);
    h = 31 * h + factorModel.hashCode();
    return 31 * h + padding.hashCode();
  }

  @NonNull
  @Override
  public String toString() {
    return "SecurityInfo[formatVersion=" + formatVersion + ", cipher=" + cipher + ", kdf=" + kdf
        + ", memoryKib=" + memoryKib + ", iterations=" + iterations + ", parallelism="
        + parallelism + ", factorModel=" + factorModel + ", padding=" + padding + "]";
  }
}
