package xyz.veridune.tindlebox.core.api;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import xyz.veridune.tindlebox.core.CoreErrorKind;

/**
 * The reading of the library's texts, on documents written by hand: every member with the
 * characters the library escapes and those it writes as they are, and every way a text can
 * differ from what the library writes (types, ranges, order, white space, escapes), which must
 * end as INTERNAL with "Interner Fehler".
 */
class DocumentsTest {
  private static final String ID = "0123456789abcdef0123456789abcdef";

  private static String entry(String name, String rest) {
    return "{\"id\":\"" + ID + "\",\"name\":\"" + name + "\"," + rest + "}";
  }

  private static final String ENTRY_REST = "\"chain_id\":\"bitcoin\",\"word_count\":24,"
      + "\"language\":\"English\",\"created_at\":1700000000,\"last_verified_at\":1700000001";

  @Test
  void everyMemberOfTheSummaryWithEveryKindOfCharacter() throws CoreException {
    // As the library writes them: \" \\ and the controls escaped, everything else as it is.
    final String[][] names = {
        {"\\\"Zitat\\\" \\\\ Ende", "\"Zitat\" \\ Ende"},
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"\\u0000\\u0001\\u001f", "\u0000\u0001\u001f"},
        {"\u007f/", "\u007f/"},
        {"\uD83D\uDE00 \uD83D\uDC68\u200D\uD83D\uDC69", "\uD83D\uDE00 \uD83D\uDC68\u200D\uD83D\uDC69"},
        {"a\u2028b\u2029c", "a\u2028b\u2029c"},
        {"Grüße \u65e5\u672c", "Grüße \u65e5\u672c"},
        {"]},{", "]},{"},
    };
    for (String[] name : names) {
      final String text = "{\"schema\":1,\"created_at\":0,\"updated_at\":18446744073709551,"
          + "\"entries\":[" + entry(name[0], ENTRY_REST) + "," + entry("zwei",
              "\"chain_id\":\"ethereum:" + name[0] + "\",\"word_count\":12,\"language\":\"\","
              + "\"created_at\":9223372036854775807,\"last_verified_at\":0") + "]}";
      final VaultSummary summary = Documents.summary(text);
      assertEquals(Facts.summary(1, 0, 18446744073709551L, Arrays.asList(
          Facts.entry(ID, name[1], "bitcoin", 24, "English", 1700000000, 1700000001),
          Facts.entry(ID, "zwei", "ethereum:" + name[1], 12, "", Long.MAX_VALUE, 0))), summary);
      assertEquals(name[1], summary.getEntries().get(0).getName());
    }
    assertEquals(Facts.summary(65535, 1, 2, List.of()),
        Documents.summary("{\"schema\":65535,\"created_at\":1,\"updated_at\":2,\"entries\":[]}"));
  }

  @Test
  void theOtherDocuments() throws CoreException {
    assertEquals(Facts.securityInfo(1, "XChaCha20-Poly1305", "Argon2id v1.3", 4294967295L, 4, 2,
            "f \\ \"m\"", "p\u2028"),
        Documents.securityInfo("{\"format_version\":1,\"cipher\":\"XChaCha20-Poly1305\","
            + "\"kdf\":\"Argon2id v1.3\",\"memory_kib\":4294967295,\"iterations\":4,"
            + "\"parallelism\":2,\"factor_model\":\"f \\\\ \\\"m\\\"\",\"padding\":\"p\u2028\"}"));
    assertEquals(Facts.validation(false, 0, "", "BIP39-Phrase ist ungültig: Text ist nicht UTF-8"),
        Documents.validation("{\"valid\":false,\"word_count\":0,\"language\":\"\",\"message\":"
            + "\"BIP39-Phrase ist ungültig: Text ist nicht UTF-8\"}"));
    final String modules = "1".repeat(21 * 21 - 1) + "0";
    final QrMatrix qr = Documents.qrMatrix("21\n" + modules);
    assertEquals(21, qr.getSize());
    assertEquals(true, qr.isDark(0, 0));
    assertEquals(false, qr.isDark(20, 20));
    assertEquals(177,
        Documents
            .qrMatrix("177\n"
                + "0".repeat(177 * 177))
            .getSize());
    assertEquals(ID, Documents.vaultId(ID).getHex());
  }

  /** A reader of Documents, which throws the checked CoreException. */
  private interface Reader {
    Object read(String text) throws CoreException;
  }

  /** Each text must be refused as the library's INTERNAL, with no JSON exception attached. */
  private static Executable refused(Reader reader, String text) {
    return () -> {
      final CoreException e = assertThrows(CoreException.class, () -> reader.read(text), text);
      assertEquals(CoreErrorKind.INTERNAL, e.getKind(), text);
      assertEquals("Interner Fehler", e.getMessage());
      assertNull(e.getCause(), text);
      assertNull(e.getDetail());
    };
  }

  @Test
  void whatTheLibraryNeverWritesIsInternal() {
    final String head = "{\"schema\":1,\"created_at\":1,\"updated_at\":1,\"entries\":";
    final Reader summary = Documents::summary;
    final List<String> summaries = List.of(
        "", "{", "[]", "null", "{\"schema\":1}", head + "[]",
        head + "{}}", head + "[1]}", head + "[null]}", head + "null}",
        "{\"schema\":\"1\",\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1.0,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1,\"created_at\":1e3,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1,\"created_at\":-1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":65536,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1,\"created_at\":9223372036854775808,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1,\"created_at\":1,\"updated_at\":null,\"entries\":[]}",
        "{\"schema\":true,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        head + "[" + entry("x", ENTRY_REST.replace("24", "256")) + "]}",
        head + "[" + entry("x", ENTRY_REST.replace("24", "\"24\"")) + "]}",
        head + "[" + entry("x", ENTRY_REST.replace("\"English\"", "7")) + "]}",
        head + "[" + entry("x", ENTRY_REST.replace("\"bitcoin\"", "null")) + "]}",
        head + "[" + entry("x", ENTRY_REST.replace(",\"last_verified_at\":1700000001", "")) + "]}",
        head + "[{\"id\":1,\"name\":\"x\"," + ENTRY_REST + "}]}",
        // Only the library's own form: members in order, nothing else, no white space.
        "{\"created_at\":1,\"schema\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":1,\"schema\":1,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        head + "[],\"more\":1}", head + "[]} ", head + "[]}{}", " " + head + "[]}",
        "{\"schema\": 1,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        head + "[ ]}", head + "[" + entry("x", ENTRY_REST) + ",]}",
        head + "[" + entry("x", ENTRY_REST) + "," + "]}",
        "{'schema':1,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":01,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":0x1,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":-0,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        "{\"schema\":+1,\"created_at\":1,\"updated_at\":1,\"entries\":[]}",
        // Strings: raw controls, unknown or cut escapes, no closing quote.
        head + "[" + entry("a\u0001b", ENTRY_REST) + "]}",
        head + "[" + entry("a\nb", ENTRY_REST) + "]}",
        head + "[" + entry("a\\xb", ENTRY_REST) + "]}",
        head + "[" + entry("a\\u12", ENTRY_REST) + "]}",
        head + "[" + entry("a\\u12g4", ENTRY_REST) + "]}",
        head + "[{\"id\":\"" + ID + "\",\"name\":\"x\\",
        head + "[{\"id\":\"" + ID);
    final List<Executable> checks = new java.util.ArrayList<>();
    for (String text : summaries) checks.add(refused(summary, text));
    checks.add(refused(summary, null));

    final String info = "{\"format_version\":1,\"cipher\":\"c\",\"kdf\":\"k\",\"memory_kib\":M,"
        + "\"iterations\":4,\"parallelism\":2,\"factor_model\":\"f\",\"padding\":\"p\"}";
    for (String memory : List.of("4294967296", "-1", "\"131072\"", "1.5", "", "1e3", "00")) {
      checks.add(refused(Documents::securityInfo, info.replace("M", memory)));
    }
    checks.add(refused(Documents::securityInfo, info.replace("M", "1").replace("\"c\"", "null")));
    final String verdict = "{\"valid\":V,\"word_count\":12,\"language\":\"English\",\"message\":\"m\"}";
    for (String valid : List.of("\"true\"", "1", "null", "tru", "True", "")) {
      checks.add(refused(Documents::validation, verdict.replace("V", valid)));
    }
    checks.add(refused(Documents::validation, verdict.replace("V", "true").replace("12", "-1")));

    final String modules = "0".repeat(21 * 21);
    for (String qr : List.of("", "21", "21\n", "21\n" + modules + "0", "21\n" + modules.substring(1),
        "21\n" + modules.replaceFirst("0", "2"), "22\n" + "0".repeat(22 * 22),
        "17\n" + "0".repeat(17 * 17), "181\n" + "0".repeat(181 * 181), "021\n" + modules,
        "+21\n" + modules, "2 1\n" + modules, "\n" + modules)) {
      checks.add(refused(Documents::qrMatrix, qr));
    }
    checks.add(refused(Documents::qrMatrix, null));
    for (String id : List.of("", ID.substring(1), ID + "0", ID.toUpperCase(java.util.Locale.ROOT),
        ID.replace('0', 'g'), ID.replace('0', ' '))) {
      checks.add(refused(Documents::vaultId, id));
    }
    checks.add(refused(Documents::vaultId, null));
    assertAll(checks.stream());
  }
}
