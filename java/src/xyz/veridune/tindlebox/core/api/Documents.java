package xyz.veridune.tindlebox.core.api;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import org.json.JSONArray;
import org.json.JSONException;
import org.json.JSONObject;

/**
 * Reads the texts the native core returns into the value classes, with the platform's {@code
 * org.json}. Every member must be there with its type and within its range; a text that is not
 * what the library writes ends the call with {@link CoreException#internal()}.
 */
final class Documents {
  private static final long U8 = 0xFFL;
  private static final long U16 = 0xFFFFL;
  private static final long U32 = 0xFFFF_FFFFL;
  /** Times are unsigned 64-bit in the file; a Java long holds them up to the year 292 billion. */
  private static final long TIME = Long.MAX_VALUE;

  private Documents() {}

  static VaultSummary summary(String text) {
    try {
      final JSONObject document = new JSONObject(required(text));
      final JSONArray list = array(document, "entries");
      final List<VaultEntry> entries = new ArrayList<>(list.length());
      for (int i = 0; i < list.length(); ++i) {
        final Object element = list.get(i);
        if (!(element instanceof JSONObject)) throw CoreException.internal();
        final JSONObject entry = (JSONObject) element;
        entries.add(new VaultEntry(string(entry, "id"), string(entry, "name"),
            string(entry, "chain_id"), (int) unsigned(entry, "word_count", U8),
            string(entry, "language"), unsigned(entry, "created_at", TIME),
            unsigned(entry, "last_verified_at", TIME)));
      }
      return new VaultSummary((int) unsigned(document, "schema", U16),
          unsigned(document, "created_at", TIME), unsigned(document, "updated_at", TIME),
          Collections.unmodifiableList(entries));
    } catch (JSONException | RuntimeException e) {
      throw asInternal(e);
    }
  }

  static SecurityInfo securityInfo(String text) {
    try {
      final JSONObject document = new JSONObject(required(text));
      return new SecurityInfo((int) unsigned(document, "format_version", U16),
          string(document, "cipher"), string(document, "kdf"),
          unsigned(document, "memory_kib", U32), unsigned(document, "iterations", U32),
          unsigned(document, "parallelism", U32), string(document, "factor_model"),
          string(document, "padding"));
    } catch (JSONException | RuntimeException e) {
      throw asInternal(e);
    }
  }

  static MnemonicValidation validation(String text) {
    try {
      final JSONObject document = new JSONObject(required(text));
      final Object valid = document.opt("valid");
      if (!(valid instanceof Boolean)) throw CoreException.internal();
      return new MnemonicValidation((Boolean) valid,
          (int) unsigned(document, "word_count", Integer.MAX_VALUE),
          string(document, "language"), string(document, "message"));
    } catch (JSONException | RuntimeException e) {
      throw asInternal(e);
    }
  }

  /** The matrix text: the width in decimal, a line feed, then width² of '1' (dark) or '0'. */
  static QrMatrix qrMatrix(String text) {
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

  static VaultId vaultId(String text) {
    required(text);
    if (text.length() != 32) throw CoreException.internal();
    for (int i = 0; i < 32; ++i) {
      final char c = text.charAt(i);
      if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'f')) throw CoreException.internal();
    }
    return new VaultId(text);
  }

  static String required(String text) {
    if (text == null) throw CoreException.internal();
    return text;
  }

  static byte[] required(byte[] bytes) {
    if (bytes == null) throw CoreException.internal();
    return bytes;
  }

  private static CoreException asInternal(Exception e) {
    return e instanceof CoreException ? (CoreException) e : CoreException.internal();
  }

  private static String string(JSONObject object, String name) {
    final Object value = object.opt(name);
    if (!(value instanceof String)) throw CoreException.internal();
    return (String) value;
  }

  private static JSONArray array(JSONObject object, String name) {
    final Object value = object.opt(name);
    if (!(value instanceof JSONArray)) throw CoreException.internal();
    return (JSONArray) value;
  }

  /** An integer member without fraction or exponent, from 0 to max. */
  private static long unsigned(JSONObject object, String name, long max) {
    final Object value = object.opt(name);
    if (!(value instanceof Integer || value instanceof Long)) throw CoreException.internal();
    final long number = ((Number) value).longValue();
    if (number < 0 || number > max) throw CoreException.internal();
    return number;
  }
}
