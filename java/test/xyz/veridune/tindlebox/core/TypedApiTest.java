package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import xyz.veridune.tindlebox.core.Phrases.Phrase;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.DeviceKey;
import xyz.veridune.tindlebox.core.api.Facts;
import xyz.veridune.tindlebox.core.api.MnemonicValidation;
import xyz.veridune.tindlebox.core.api.QrMatrix;
import xyz.veridune.tindlebox.core.api.RevealedWord;
import xyz.veridune.tindlebox.core.api.SecurityInfo;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;
import xyz.veridune.tindlebox.core.api.VaultEntry;
import xyz.veridune.tindlebox.core.api.VaultId;

/**
 * The typed API over NativeCore on real vaults: every method, each result compared member by
 * member with what the strict reader of the suite makes of NativeCore's own text for the same
 * state, and every failure a CoreException with NativeCore's message and its kind.
 *
 * <p>One vault is created at the real cost and shared; each test opens the file it needs with the
 * device key first. Unlocking with password and recovery key costs Argon2id, so only two tests
 * do it.
 */
class TypedApiTest {
  private static final Tindlebox CORE = TindleboxFactory.get();
  private static final byte[] PASSWORD = "Getippt, geprüft, 2024".getBytes(UTF_8);
  /** Names with everything the documents must carry through: escapes, controls, pairs, U+2028. */
  private static final List<String> NAMES = List.of(
      "\"Zitat\" mit \\ und /",
      "Steuer\u0001zeichen\u001f\b\f\u007f",
      "Zeile\neins\tzwei\rdrei",
      "NUL \u0000 mitten",
      "Emoji \uD83D\uDE00\uD83D\uDC68\u200D\uD83D\uDC69\u200D\uD83D\uDC67 \uD83C\uDDE9\uD83C\uDDEA",
      "Absatz\u2028Trenner\u2029Ende",
      "Grüße aus Köln",
      "\u65e5\u672c\u8a9e\u306e\u540d\u524d",
      "]}\",{\"id\":\"0\"");
  private static String recoveryKey;
  private static byte[] createdFile;
  private static byte[] dek;

  @BeforeAll
  static void createVault() throws CoreException {
    recoveryKey = CORE.newRecoveryKey();
    createdFile = CORE.createVault(PASSWORD, recoveryKey);
    try (DeviceKey key = CORE.exportDeviceKey()) {
      dek = key.copyBytes();
    }
  }

  @AfterAll
  static void lock() {
    CORE.lock();
  }

  /** The entries as the strict reader makes them of NativeCore's summary text. */
  private static List<VaultEntry> expectedEntries(VaultSummary oracle) {
    final List<VaultEntry> entries = new ArrayList<>();
    for (VaultSummary.Entry e : oracle.entries()) entries.add(entryOf(e));
    return entries;
  }

  private static VaultEntry entryOf(VaultSummary.Entry e) {
    return Facts.entry(e.id(), e.name(), e.chainId(), (int) e.wordCount(), e.language(),
        e.createdAt(), e.lastVerifiedAt());
  }

  /** The typed summary equals the strict reading of the text, member by member. */
  private static void assertSameSummary(String text, xyz.veridune.tindlebox.core.api.VaultSummary typed) {
    final VaultSummary oracle = VaultSummary.parse(text);
    assertEquals(oracle.schema(), typed.getSchema());
    assertEquals(oracle.createdAt(), typed.getCreatedAt());
    assertEquals(oracle.updatedAt(), typed.getUpdatedAt());
    assertEquals(expectedEntries(oracle), typed.getEntries());
    for (int i = 0; i < oracle.entries().size(); ++i) {
      final VaultSummary.Entry e = oracle.entries().get(i);
      final VaultEntry t = typed.getEntries().get(i);
      assertAll(()
                    -> assertEquals(e.id(), t.getId()),
          ()
              -> assertEquals(e.name(), t.getName()),
          ()
              -> assertEquals(e.chainId(), t.getChainId()),
          ()
              -> assertEquals(e.wordCount(), t.getWordCount()),
          ()
              -> assertEquals(e.language(), t.getLanguage()),
          ()
              -> assertEquals(e.createdAt(), t.getCreatedAt()),
          () -> assertEquals(e.lastVerifiedAt(), t.getLastVerifiedAt()));
    }
  }

  @Test
  void everyOperationOnTheRoadReturnsWhatNativeCoreSays() throws CoreException {
    final xyz.veridune.tindlebox.core.api.VaultSummary empty =
        CORE.openWithDeviceKey(DeviceKey.of(dek), createdFile);
    assertTrue(CORE.isUnlocked());
    assertEquals(1, empty.getSchema());
    assertEquals(empty.getCreatedAt(), empty.getUpdatedAt());
    assertTrue(empty.getEntries().isEmpty());
    assertSameSummary(NativeCore.nativeSummary(), empty);

    // Every name of the list, each with a phrase of another language and a chain profile that
    // needs escaping too.
    byte[] file = createdFile;
    for (int i = 0; i < NAMES.size(); ++i) {
      final Phrase phrase = Phrases.ALL.get(i % Phrases.ALL.size());
      file = CORE.addEntry(NAMES.get(i), "chain \"" + i + "\"\u2028", phrase.typedBytes());
      assertEquals(65744, file.length);
    }
    final String text = NativeCore.nativeSummary();
    final xyz.veridune.tindlebox.core.api.VaultSummary summary = CORE.summary();
    assertSameSummary(text, summary);
    for (int i = 0; i < NAMES.size(); ++i) {
      final VaultEntry entry = summary.getEntries().get(i);
      final Phrase phrase = Phrases.ALL.get(i % Phrases.ALL.size());
      assertEquals(NAMES.get(i), entry.getName());
      assertEquals("chain \"" + i + "\"", entry.getChainId());
      assertEquals(phrase.wordCount(), entry.getWordCount());
      assertEquals(phrase.language(), entry.getLanguage());
      assertSame(entry, summary.findEntry(entry.getId()));
    }
    assertNull(summary.findEntry("0"));
    assertThrows(UnsupportedOperationException.class, () -> summary.getEntries().clear());

    // The same state gives an equal summary from every method that returns one.
    assertEquals(summary, CORE.openWithDeviceKey(DeviceKey.of(dek), file));
    assertEquals(summary.hashCode(), CORE.summary().hashCode());
    try (DeviceKey key = DeviceKey.of(dek.clone())) {
      assertEquals(summary, CORE.openWithDeviceKey(key, file));
    }

    // Every word of every entry through the holder, against the NFKD words of the vectors.
    for (int i = 0; i < NAMES.size(); ++i) {
      final VaultEntry entry = summary.getEntries().get(i);
      final List<byte[]> words = Phrases.ALL.get(i % Phrases.ALL.size()).words();
      for (int position = 0; position < entry.getWordCount(); ++position) {
        try (RevealedWord word = CORE.revealWord(entry.getId(), position)) {
          assertArrayEquals(words.get(position), word.copyUtf8());
          assertArrayEquals(new String(words.get(position), UTF_8).toCharArray(), word.toChars());
        }
      }
    }

    // Delete the first, a middle and the last entry; the rest keep order and fields.
    final List<VaultEntry> left = new ArrayList<>(summary.getEntries());
    for (VaultEntry gone : List.of(left.get(0), left.get(4), left.get(left.size() - 1))) {
      file = CORE.deleteEntry(gone.getId());
      left.remove(gone);
      assertEquals(left, CORE.summary().getEntries());
    }
    assertSameSummary(NativeCore.nativeSummary(), CORE.summary());
    assertEquals(CORE.summary(), CORE.openWithDeviceKey(DeviceKey.of(dek), file));

    CORE.lock();
    assertFalse(CORE.isUnlocked());
    CORE.lock();
    assertFalse(NativeCore.nativeIsUnlocked());
  }

  @Test
  void unlockingWithPasswordAndRecoveryKeyGivesTheSummaryAndTheDeviceKey() throws CoreException {
    CORE.openWithDeviceKey(DeviceKey.of(dek), createdFile);
    final byte[] file = CORE.addEntry("Sparbuch", "bitcoin", Phrases.CZECH_24.typedBytes());
    final xyz.veridune.tindlebox.core.api.VaultSummary before = CORE.summary();
    CORE.lock();
    final String typed = recoveryKey.toLowerCase(java.util.Locale.ROOT).replace("-", " ");
    assertEquals(before, CORE.unlock(PASSWORD, typed, file));
    assertSameSummary(NativeCore.nativeSummary(), before);
    final byte[] held;
    try (DeviceKey key = CORE.exportDeviceKey()) {
      assertArrayEquals(dek, key.copyBytes());
      assertNotSame(key.copyBytes(), key.copyBytes(), "a new copy on every call");
      held = Facts.heldArray(key);
      assertFalse(key.isClosed());
    }
    assertArrayEquals(new byte[32], held);
  }

  @Test
  void theFileHeaderThroughTheTypedApi() throws CoreException {
    final SecurityInfo info = CORE.securityInfo(createdFile);
    final Map<String, Object> oracle = Json.object(NativeCore.nativeSecurityInfo(createdFile));
    assertAll(()
                  -> assertEquals(oracle.get("format_version"), (long) info.getFormatVersion()),
        ()
            -> assertEquals(oracle.get("cipher"), info.getCipher()),
        ()
            -> assertEquals(oracle.get("kdf"), info.getKdf()),
        ()
            -> assertEquals(oracle.get("memory_kib"), info.getMemoryKib()),
        ()
            -> assertEquals(oracle.get("iterations"), info.getIterations()),
        ()
            -> assertEquals(oracle.get("parallelism"), info.getParallelism()),
        ()
            -> assertEquals(oracle.get("factor_model"), info.getFactorModel()),
        () -> assertEquals(oracle.get("padding"), info.getPadding()));
    assertEquals(Facts.securityInfo(1, "XChaCha20-Poly1305", "Argon2id v1.3", 131072, 4, 2,
        "Master password + 256-bit recovery key via length-prefixed HKDF-SHA-256",
        "Authenticated fixed-size buckets"), info);

    final VaultId id = CORE.vaultId(createdFile);
    assertEquals(NativeCore.nativeVaultId(createdFile), id.getHex());
    assertEquals(id.getHex(), id.toString());
    assertArrayEquals(Arrays.copyOfRange(createdFile, 24, 40), id.toBytes());
    assertNotSame(id.toBytes(), id.toBytes());
    CORE.openWithDeviceKey(DeviceKey.of(dek), createdFile);
    final byte[] later = CORE.addEntry("später", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes());
    assertEquals(id, CORE.vaultId(later));
    assertEquals(id.hashCode(), CORE.vaultId(later).hashCode());
    assertEquals("0.2.0", CORE.version());
  }

  @Test
  void validationResultsAreTheDocumentsMembers() throws CoreException {
    final List<byte[]> phrases = new ArrayList<>();
    for (Phrase phrase : Phrases.ALL) phrases.add(phrase.typedBytes());
    phrases.add(Phrases.ENGLISH_ZERO_TEXT.replace("about", "abandon").getBytes(UTF_8));
    phrases.add("eins zwei drei".getBytes(UTF_8));
    phrases.add(new byte[0]);
    phrases.add(new byte[] {(byte) 0xC3, 'a'});
    for (byte[] phrase : phrases) {
      final Map<String, Object> oracle = Json.object(NativeCore.nativeValidateMnemonic(phrase));
      final MnemonicValidation verdict = CORE.validateMnemonic(phrase);
      assertEquals(Facts.validation((Boolean) oracle.get("valid"),
          ((Long) oracle.get("word_count")).intValue(), (String) oracle.get("language"),
          (String) oracle.get("message")), verdict);
    }
    assertEquals(Facts.validation(true, 24, "Czech", "BIP39-Wortliste und Prüfsumme sind gültig"),
        CORE.validateMnemonic(Phrases.CZECH_24.typedBytes()));
    assertEquals(Facts.validation(false, 3, "", Messages.MNEMONIC_WORD_COUNT),
        CORE.validateMnemonic("eins zwei drei".getBytes(UTF_8)));
  }

  @Test
  void qrMatrixIsTheGridOfTheText() throws CoreException {
    for (String text : List.of("A", recoveryKey, "ä".repeat(1000), "x".repeat(2048))) {
      final String native_ = NativeCore.nativeQrMatrix(text);
      final QrMatrix matrix = CORE.qrMatrix(text);
      final int feed = native_.indexOf('\n');
      final int size = Integer.parseInt(native_.substring(0, feed));
      assertEquals(size, matrix.getSize());
      final boolean[][] grid = matrix.toGrid();
      assertEquals(size, grid.length);
      for (int row = 0; row < size; ++row) {
        assertEquals(size, grid[row].length);
        for (int column = 0; column < size; ++column) {
          final boolean dark = native_.charAt(feed + 1 + row * size + column) == '1';
          assertEquals(dark, grid[row][column]);
          assertEquals(dark, matrix.isDark(row, column));
        }
      }
      grid[0][0] = !grid[0][0];
      assertEquals(matrix.toGrid()[0][0], matrix.isDark(0, 0), "the grid is a copy");
      assertEquals(matrix, CORE.qrMatrix(text));
      assertEquals(matrix.hashCode(), CORE.qrMatrix(text).hashCode());
      assertThrows(IndexOutOfBoundsException.class, () -> matrix.isDark(size, 0));
      assertThrows(IndexOutOfBoundsException.class, () -> matrix.isDark(0, -1));
    }
    assertEquals(21, CORE.qrMatrix("A").getSize());
    assertNotEquals(CORE.qrMatrix("A"), CORE.qrMatrix("B"));
  }

  @Test
  void holdersCopyAtTheEdgeAndOverwriteTheirArraysOnClose() throws CoreException {
    CORE.openWithDeviceKey(DeviceKey.of(dek), createdFile);
    final byte[] withWord = CORE.addEntry("Wort", "bitcoin", Phrases.ENGLISH_24.typedBytes());
    final String id = CORE.summary().getEntries().get(0).getId();

    final RevealedWord word = CORE.revealWord(id, 0);
    final byte[] held = Facts.heldArray(word);
    final byte[] copy = word.copyUtf8();
    assertArrayEquals("void".getBytes(UTF_8), copy);
    assertNotSame(held, copy);
    copy[0] = 'x';
    assertArrayEquals("void".getBytes(UTF_8), word.copyUtf8(), "a copy, not the holder's array");
    word.close();
    assertArrayEquals(new byte[4], held);
    assertTrue(word.isClosed() && word.isDestroyed());
    word.close();
    word.destroy();

    final DeviceKey key = CORE.exportDeviceKey();
    final byte[] keyHeld = Facts.heldArray(key);
    assertArrayEquals(dek, key.copyBytes());
    assertNotSame(keyHeld, key.copyBytes());
    key.destroy();
    assertArrayEquals(new byte[32], keyHeld);
    assertTrue(key.isClosed() && key.isDestroyed());
    key.close();

    // of() copies: the caller's array is its own, to wipe, and changing it changes no holder.
    final byte[] stored = dek.clone();
    try (DeviceKey adopted = DeviceKey.of(stored)) {
      assertNotSame(stored, Facts.heldArray(adopted));
      Arrays.fill(stored, (byte) 0);
      assertEquals(CORE.summary(), CORE.openWithDeviceKey(adopted, withWord));
    }
  }

  @Test
  void noToStringShowsASecret() throws CoreException {
    CORE.openWithDeviceKey(DeviceKey.of(dek), createdFile);
    final Phrase phrase = Phrases.ENGLISH_24;
    CORE.addEntry("Konto", "bitcoin", phrase.typedBytes());
    final xyz.veridune.tindlebox.core.api.VaultSummary summary = CORE.summary();
    final String id = summary.getEntries().get(0).getId();
    final RevealedWord word = CORE.revealWord(id, 5);
    final DeviceKey key = CORE.exportDeviceKey();
    final List<Object> values = List.of(summary, summary.getEntries().get(0),
        CORE.securityInfo(createdFile), CORE.validateMnemonic(phrase.typedBytes()),
        CORE.qrMatrix(recoveryKey), CORE.vaultId(createdFile), word, key,
        assertThrows(CoreException.class, () -> CORE.unlock(PASSWORD, "x", createdFile)));
    // What no text may hold: a word of the phrase as a word, two neighbouring groups of the
    // recovery key (either case, with or without the dash), the device key in hexadecimal or as
    // numbers, the password.
    final List<java.util.regex.Pattern> secrets = new ArrayList<>();
    for (byte[] w : phrase.words()) {
      secrets.add(java.util.regex.Pattern.compile(
          "(?<!\\p{L})" + new String(w, UTF_8) + "(?!\\p{L})"));
    }
    final String[] groups = recoveryKey.substring(5).split("-");
    for (int i = 0; i + 1 < groups.length; ++i) {
      secrets.add(java.util.regex.Pattern.compile(
          groups[i] + "-?" + groups[i + 1], java.util.regex.Pattern.CASE_INSENSITIVE));
    }
    secrets.add(java.util.regex.Pattern.compile(java.util.HexFormat.of().formatHex(dek, 0, 8),
        java.util.regex.Pattern.CASE_INSENSITIVE));
    secrets.add(java.util.regex.Pattern.compile(
        java.util.regex.Pattern.quote(Arrays.toString(dek).substring(1, 16))));
    secrets.add(java.util.regex.Pattern.compile(
        java.util.regex.Pattern.quote(new String(PASSWORD, UTF_8))));
    final List<String> texts = new ArrayList<>();
    for (Object value : values) texts.add(value.toString());
    word.close();
    key.close();
    texts.add(word.toString());
    texts.add(key.toString());
    for (String text : texts) {
      for (java.util.regex.Pattern secret : secrets) {
        assertFalse(secret.matcher(text).find(), () -> text + " holds " + secret);
      }
    }
    assertEquals(List.of("RevealedWord[held]", "DeviceKey[held]", "RevealedWord[closed]",
        "DeviceKey[closed]"), List.of(texts.get(6), texts.get(7), texts.get(9), texts.get(10)));
    assertTrue(texts.get(0).contains("name=Konto") && texts.get(0).contains(id), texts.get(0));
    // The matrix of the recovery key is the key itself: its text holds none of its modules.
    assertEquals("QrMatrix[size=" + CORE.qrMatrix(recoveryKey).getSize() + "]", texts.get(4));
  }
}
