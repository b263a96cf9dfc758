package xyz.veridune.tindlebox.core.api;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Reads the texts the native core returns into the value classes: each document exactly as the
 * library writes it (compact, members in their fixed order, every member there with its type and
 * within its range, nothing after it), through {@link JsonCursor}. Any other text ends the call
 * with {@link CoreException#internal()}.
 */
final class Documents {
  private static final long U8 = 0xFFL;
  private static final long U16 = 0xFFFFL;
  private static final long U32 = 0xFFFF_FFFFL;
  /** Times are unsigned 64-bit in the file; a Java long holds them up to the year 292 billion. */
  private static final long TIME = Long.MAX_VALUE;

  private Documents() {}

  /** {@code {"schema":…,"created_at":…,"updated_at":…,"entries":[{…},…]}} */
  static VaultSummary summary(String text) throws CoreException {
    final JsonCursor in = new JsonCursor(text);
    in.expect('{');
    in.member("schema");
    final int schema = (int) in.unsigned(U16);
    in.expect(',');
    in.member("created_at");
    final long createdAt = in.unsigned(TIME);
    in.expect(',');
    in.member("updated_at");
    final long updatedAt = in.unsigned(TIME);
    in.expect(',');
    in.member("entries");
    in.expect('[');
    final List<VaultEntry> entries = new ArrayList<>();
    if (!in.take(']')) {
      do {
        entries.add(entry(in));
      } while (in.take(','));
      in.expect(']');
    }
    in.expect('}');
    in.end();
    return new VaultSummary(schema, createdAt, updatedAt, Collections.unmodifiableList(entries));
  }

  private static VaultEntry entry(JsonCursor in) throws CoreException {
    in.expect('{');
    in.member("id");
    final String id = in.string();
    in.expect(',');
    in.member("name");
    final String name = in.string();
    in.expect(',');
    in.member("chain_id");
    final String chainId = in.string();
    in.expect(',');
    in.member("word_count");
    final int wordCount = (int) in.unsigned(U8);
    in.expect(',');
    in.member("language");
    final String language = in.string();
    in.expect(',');
    in.member("created_at");
    final long createdAt = in.unsigned(TIME);
    in.expect(',');
    in.member("last_verified_at");
    final long lastVerifiedAt = in.unsigned(TIME);
    in.expect('}');
    return new VaultEntry(id, name, chainId, wordCount, language, createdAt, lastVerifiedAt);
  }

  /** The eight members of the security information, in order. */
  static SecurityInfo securityInfo(String text) throws CoreException {
    final JsonCursor in = new JsonCursor(text);
    in.expect('{');
    in.member("format_version");
    final int formatVersion = (int) in.unsigned(U16);
    in.expect(',');
    in.member("cipher");
    final String cipher = in.string();
    in.expect(',');
    in.member("kdf");
    final String kdf = in.string();
    in.expect(',');
    in.member("memory_kib");
    final long memoryKib = in.unsigned(U32);
    in.expect(',');
    in.member("iterations");
    final long iterations = in.unsigned(U32);
    in.expect(',');
    in.member("parallelism");
    final long parallelism = in.unsigned(U32);
    in.expect(',');
    in.member("factor_model");
    final String factorModel = in.string();
    in.expect(',');
    in.member("padding");
    final String padding = in.string();
    in.expect('}');
    in.end();
    return new SecurityInfo(formatVersion, cipher, kdf, memoryKib, iterations, parallelism,
        factorModel, padding);
  }

  /** {@code {"valid":…,"word_count":…,"language":"…","message":"…"}} */
  static MnemonicValidation validation(String text) throws CoreException {
    final JsonCursor in = new JsonCursor(text);
    in.expect('{');
    in.member("valid");
    final boolean valid = in.bool();
    in.expect(',');
    in.member("word_count");
    final int wordCount = (int) in.unsigned(Integer.MAX_VALUE);
    in.expect(',');
    in.member("language");
    final String language = in.string();
    in.expect(',');
    in.member("message");
    final String message = in.string();
    in.expect('}');
    in.end();
    return new MnemonicValidation(valid, wordCount, language, message);
  }

  /** The matrix text: the width in decimal, a line feed, then width² of '1' (dark) or '0'. */
  static QrMatrix qrMatrix(String text) throws CoreException {
    required(text);
    final int feed = text.indexOf('\n');
    // Two or three digits without a leading zero.
    if (feed < 2 || feed > 3 || text.charAt(0) == '0') throw CoreException.internal();
    int size = 0;
    for (int i = 0; i < feed; ++i) {
      final char c = text.charAt(i);
      if (c < '0' || c > '9') throw CoreException.internal();
      size = size * 10 + (c - '0');
    }
    // Versions 1 to 40: 21 to 177 modules, four more per version.
    if (size < 21 || size > 177 || (size - 17) % 4 != 0
        || text.length() != feed + 1 + size * size) {
      throw CoreException.internal();
    }
    final boolean[] dark = new boolean[size * size];
    for (int i = 0; i < dark.length; ++i) {
      final char c = text.charAt(feed + 1 + i);
      if (c != '0' && c != '1') throw CoreException.internal();
      dark[i] = c == '1';
    }
    return new QrMatrix(size, dark);
  }

  /** 32 lowercase hexadecimal digits. */
  static VaultId vaultId(String text) throws CoreException {
    required(text);
    if (text.length() != 32) throw CoreException.internal();
    for (int i = 0; i < 32; ++i) {
      final char c = text.charAt(i);
      if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'f')) throw CoreException.internal();
    }
    return new VaultId(text);
  }

  static String required(String text) throws CoreException {
    if (text == null) throw CoreException.internal();
    return text;
  }

  static byte[] required(byte[] bytes) throws CoreException {
    if (bytes == null) throw CoreException.internal();
    return bytes;
  }
}
