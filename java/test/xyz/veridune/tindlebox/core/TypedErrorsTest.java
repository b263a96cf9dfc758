package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.EnumSet;
import java.util.HexFormat;
import java.util.List;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.Tindlebox;

/**
 * Every kind of failure through the typed API: a table of calls, each of which must throw a
 * CoreException of its kind with the library's message byte for byte (and so still be caught as
 * the IllegalStateException NativeCore throws). The kinds the shipped library gives only when the
 * platform fails (no random source, no memory for Argon2id, a full heap) are reached in a child
 * JVM with a preloaded library that makes the platform fail on request.
 */
class TypedErrorsTest {
  private static final byte[] PASSWORD = "Jede Art von Fehler 2024".getBytes(UTF_8);
  private static String recoveryKey;
  private static byte[] file;
  private static byte[] dek;
  private static String entryId;

  /** One call of the typed API and what it must throw. */
  private record Row(CoreErrorKind kind, String message, Runnable call) {}

  @BeforeAll
  static void createVault() {
    recoveryKey = Tindlebox.newRecoveryKey();
    Tindlebox.createVault(PASSWORD, recoveryKey);
    dek = NativeCore.nativeExportDek();
    file = Tindlebox.addEntry("Eintrag", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes());
    entryId = Tindlebox.summary().entries().get(0).id();
  }

  @AfterAll
  static void lock() {
    Tindlebox.lock();
  }

  private static Row row(CoreErrorKind kind, String message, Runnable call) {
    return new Row(kind, message, call);
  }

  /** Throws what the row says, keeps the vault unlocked as it was, and is a NativeCore failure. */
  private static void check(Row row) {
    final String before = NativeCore.nativeSummary();
    final CoreException e = assertThrows(CoreException.class, row.call()::run, row.message());
    assertEquals(row.kind(), e.kind(), row.message());
    assertEquals(row.message(), e.getMessage());
    assertEquals(row.kind(), CoreErrorKind.fromMessage(e.getMessage()));
    assertEquals(CoreErrorKind.detailOf(row.message()), e.detail());
    assertTrue(e instanceof IllegalStateException);
    assertEquals(before, NativeCore.nativeSummary(), row.message());
  }

  @Test
  void everyKindTheCallersArgumentsCanCauseIsThrownWithItsKind() {
    final byte[] version2 = file.clone();
    version2[8] = 2;
    final byte[] flipped = file.clone();
    flipped[1000] ^= 1;
    final byte[] otherKey = dek.clone();
    otherKey[0] ^= 1;
    final byte[] wrongPassword = "Jede Art von Fehler 2025".getBytes(UTF_8);
    final byte[] badPhrase = Phrases.ENGLISH_ZERO_TEXT.replace("about", "abandon").getBytes(UTF_8);
    final List<Row> rows = List.of(
        row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
            () -> Tindlebox.vaultId(new byte[207])),
        row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
            () -> Tindlebox.securityInfo(Arrays.copyOf(file, 1000))),
        row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
            () -> Tindlebox.openWithDeviceKey(dek, new byte[65744])),
        row(CoreErrorKind.UNSUPPORTED_VERSION, Messages.UNSUPPORTED_VERSION,
            () -> Tindlebox.unlock(PASSWORD, recoveryKey, version2)),
        row(CoreErrorKind.UNSUPPORTED_VERSION, Messages.UNSUPPORTED_VERSION,
            () -> Tindlebox.securityInfo(version2)),
        row(CoreErrorKind.TAMPERED, Messages.TAMPERED,
            () -> Tindlebox.openWithDeviceKey(dek, flipped)),
        row(CoreErrorKind.TAMPERED, Messages.TAMPERED,
            () -> Tindlebox.openWithDeviceKey(otherKey, file)),
        row(CoreErrorKind.WRONG_CREDENTIALS, Messages.WRONG_CREDENTIALS,
            () -> Tindlebox.unlock(wrongPassword, recoveryKey, file)),
        row(CoreErrorKind.INVALID_RECOVERY_KEY, Messages.INVALID_RECOVERY_KEY,
            () -> Tindlebox.unlock(PASSWORD, recoveryKey.substring(1), file)),
        row(CoreErrorKind.INVALID_RECOVERY_KEY, Messages.INVALID_RECOVERY_KEY,
            () -> Tindlebox.createVault(PASSWORD, "TBRK-")),
        row(CoreErrorKind.INVALID_MNEMONIC, Messages.MNEMONIC_WORDS,
            () -> Tindlebox.addEntry("Name", "bitcoin", badPhrase)),
        row(CoreErrorKind.INVALID_MNEMONIC, Messages.MNEMONIC_NOT_UTF8,
            () -> Tindlebox.addEntry("Name", "bitcoin", new byte[] {(byte) 0xFF})),
        row(CoreErrorKind.ENTRY_NOT_FOUND, Messages.ENTRY_NOT_FOUND,
            () -> Tindlebox.revealWord(entryId.toUpperCase(java.util.Locale.ROOT), 0)),
        row(CoreErrorKind.ENTRY_NOT_FOUND, Messages.ENTRY_NOT_FOUND,
            () -> Tindlebox.deleteEntry("kein Eintrag")),
        row(CoreErrorKind.INVALID_INPUT, Messages.WORD_POSITION,
            () -> Tindlebox.revealWord(entryId, 12)),
        row(CoreErrorKind.INVALID_INPUT, Messages.DEVICE_KEY_LENGTH,
            () -> Tindlebox.openWithDeviceKey(Arrays.copyOf(dek, 31), file)),
        row(CoreErrorKind.INVALID_INPUT, Messages.PASSWORD_LENGTH,
            () -> Tindlebox.createVault(new byte[11], recoveryKey)),
        row(CoreErrorKind.INVALID_INPUT, Messages.NAME_RULE,
            () -> Tindlebox.addEntry(" ", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes())),
        row(CoreErrorKind.INVALID_INPUT, Messages.CHAIN_RULE,
            () -> Tindlebox.addEntry("Name", "", Phrases.ENGLISH_ZERO.typedBytes())),
        row(CoreErrorKind.INVALID_INPUT, Messages.INVALID_QR, () -> Tindlebox.qrMatrix("")),
        row(CoreErrorKind.INVALID_INPUT, Messages.UNREADABLE_BYTES,
            () -> Tindlebox.validateMnemonic(null)),
        row(CoreErrorKind.INVALID_INPUT, Messages.UNREADABLE_BYTES,
            () -> Tindlebox.openWithDeviceKey((byte[]) null, file)),
        row(CoreErrorKind.INVALID_INPUT, Messages.UNREADABLE_TEXT,
            () -> Tindlebox.revealWord(null, 0)));
    Tindlebox.openWithDeviceKey(dek, file);
    assertAll(rows.stream().map(r -> () -> check(r)));

    // Locked: every method on the unlocked vault.
    final List<Row> locked = List.of(
        row(CoreErrorKind.LOCKED, Messages.LOCKED, Tindlebox::summary),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, Tindlebox::exportDeviceKey),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, () -> Tindlebox.deleteEntry(entryId)),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, () -> Tindlebox.revealWord(entryId, 0)),
        row(CoreErrorKind.LOCKED, Messages.LOCKED,
            () -> Tindlebox.addEntry("Name", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes())));
    Tindlebox.lock();
    for (Row r : locked) {
      final CoreException e = assertThrows(CoreException.class, r.call()::run);
      assertEquals(CoreErrorKind.LOCKED, e.kind());
      assertEquals(Messages.LOCKED, e.getMessage());
    }
    Tindlebox.openWithDeviceKey(dek, file);

    final Set<CoreErrorKind> reached = EnumSet.noneOf(CoreErrorKind.class);
    rows.forEach(r -> reached.add(r.kind()));
    reached.add(CoreErrorKind.LOCKED);
    assertEquals(EnumSet.complementOf(EnumSet.of(CoreErrorKind.RANDOM_UNAVAILABLE,
        CoreErrorKind.CRYPTO_FAILURE, CoreErrorKind.INTERNAL)), reached);
  }

  @Test
  void theKindsOfAFailingPlatformInAChildJvm(@TempDir Path folder) throws Exception {
    final String shim = System.getenv("TB_FAILING_PLATFORM");
    assertNotNull(shim, "TB_FAILING_PLATFORM names the preloaded library (tests/jvm)");
    // A header asking Argon2id for 1 GiB and one pass: accepted by the file's reader, and its
    // memory is what the preloaded library refuses.
    final byte[] gibibyte = file.clone();
    gibibyte[12] = 0;
    gibibyte[13] = 0;
    gibibyte[14] = 0x10;
    gibibyte[15] = 0;
    gibibyte[16] = 1;
    Files.write(folder.resolve("file"), file);
    Files.write(folder.resolve("gibibyte"), gibibyte);
    Files.writeString(folder.resolve("dek"), HexFormat.of().formatHex(dek));
    Files.writeString(folder.resolve("key"), recoveryKey);
    final Path flag = folder.resolve("failing");

    final List<String> command = new ArrayList<>(List.of("env", "LD_PRELOAD=" + shim,
        "TB_FAIL_PLATFORM=" + flag, ChildJvm.java(), "-Xmx32m", "-XX:+UseSerialGC",
        "-Xcheck:jni", "-Djava.library.path=" + System.getProperty("java.library.path"), "-cp",
        ChildJvm.classPath(PlatformFailureChild.class, NativeCore.class, Tindlebox.class),
        PlatformFailureChild.class.getName(), folder.toString()));
    final Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
    final String output = new String(child.getInputStream().readAllBytes(), UTF_8);
    assertTrue(child.waitFor(120, TimeUnit.SECONDS), output);
    assertEquals(0, child.exitValue(), output);
    assertTrue(!output.contains("WARNING in native method")
        && !output.contains("FATAL ERROR in native method"), output);

    // What the child reports: "reached KIND by CALL: MESSAGE", one line per call.
    final Matcher m = Pattern.compile("reached (\\w+) by (\\w+): (.*)").matcher(output);
    final List<String> reached = new ArrayList<>();
    while (m.find()) {
      final CoreErrorKind kind = CoreErrorKind.valueOf(m.group(1));
      final String expected = switch (kind) {
        case RANDOM_UNAVAILABLE -> Messages.RANDOM_UNAVAILABLE;
        case CRYPTO_FAILURE -> Messages.CRYPTO_FAILURE;
        case INTERNAL -> Messages.INTERNAL;
        default -> throw new AssertionError(m.group());
      };
      assertEquals(expected, m.group(3), m.group());
      reached.add(m.group(1) + " " + m.group(2));
    }
    assertEquals(List.of("INTERNAL addEntry", "RANDOM_UNAVAILABLE newRecoveryKey",
        "RANDOM_UNAVAILABLE createVault", "RANDOM_UNAVAILABLE addEntry",
        "RANDOM_UNAVAILABLE deleteEntry", "CRYPTO_FAILURE unlock"), reached, output);
  }
}
