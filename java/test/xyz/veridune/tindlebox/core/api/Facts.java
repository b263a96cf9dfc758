package xyz.veridune.tindlebox.core.api;

import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.Collections;
import java.util.List;

/** The value classes as a test expects them, made from their fields. */
public final class Facts {
  private Facts() {}

  public static VaultEntry entry(String id, String name, String chainId, int wordCount,
      String language, long createdAt, long lastVerifiedAt) {
    return new VaultEntry(id, name, chainId, wordCount, language, createdAt, lastVerifiedAt);
  }

  public static VaultSummary summary(int schema, long createdAt, long updatedAt,
      List<VaultEntry> entries) {
    return new VaultSummary(schema, createdAt, updatedAt, Collections.unmodifiableList(entries));
  }

  public static SecurityInfo securityInfo(int formatVersion, String cipher, String kdf,
      long memoryKib, long iterations, long parallelism, String factorModel, String padding) {
    return new SecurityInfo(formatVersion, cipher, kdf, memoryKib, iterations, parallelism,
        factorModel, padding);
  }

  /**
   * The array a holder ({@link DeviceKey}, {@link RevealedWord}) keeps its secret in, which it
   * never hands out: for checking that close() overwrites it.
   */
  public static byte[] heldArray(AutoCloseable holder) {
    try {
      for (Class<?> c = holder.getClass(); c != null; c = c.getSuperclass()) {
        for (Field field : c.getDeclaredFields()) {
          if (field.getType() == byte[].class && !Modifier.isStatic(field.getModifiers())) {
            field.setAccessible(true);
            return (byte[]) field.get(holder);
          }
        }
      }
    } catch (IllegalAccessException e) {
      throw new AssertionError(e);
    }
    throw new AssertionError("no array in " + holder.getClass());
  }

  public static MnemonicValidation validation(boolean valid, int wordCount, String language,
      String message) {
    return new MnemonicValidation(valid, wordCount, language, message);
  }
}
