package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.security.GeneralSecurityException;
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
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.DeviceKey;
import xyz.veridune.tindlebox.core.api.RevealedWord;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;

/**
 * Every kind of failure through the typed API: a table of calls, each of which must throw the
 * checked CoreException of its kind (never null) with the library's message byte for byte; and a
 * table of the caller's mistakes, each of which must throw its standard unchecked exception before
 * the library is asked, naming no secret. The kinds the shipped library gives only when the
 * platform fails (no random source, no memory for Argon2id, a full heap) are reached in a child
 * JVM with a preloaded library that makes the platform fail on request.
 */
class TypedErrorsTest {
  private static final Tindlebox CORE = TindleboxFactory.get();
  private static final byte[] PASSWORD = "Jede Art von Fehler 2024".getBytes(UTF_8);
  private static String recoveryKey;
  private static byte[] file;
  private static byte[] dek;
  private static String entryId;

  /** One call of the typed API and what it must throw. */
  private record Row(CoreErrorKind kind, String message, Executable call) {}

  /** One mistake of the caller and the standard exception it must throw. */
  private record Mistake(Class<? extends RuntimeException> thrown, String what, Executable call) {}

  @BeforeAll
  static void createVault() throws CoreException {
    recoveryKey = CORE.newRecoveryKey();
    CORE.createVault(PASSWORD, recoveryKey);
    dek = NativeCore.nativeExportDek();
    file = CORE.addEntry("Eintrag", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes());
    entryId = CORE.summary().getEntries().get(0).getId();
  }

  @AfterAll
  static void lock() {
    CORE.lock();
  }

  private static Row row(CoreErrorKind kind, String message, Executable call) {
    return new Row(kind, message, call);
  }

  /** Throws what the row says, keeps the vault unlocked as it was, and is a NativeCore failure. */
  private static void check(Row row) {
    final String before = NativeCore.nativeSummary();
    final CoreException e = assertThrows(CoreException.class, row.call(), row.message());
    assertEquals(row.kind(), e.getKind(), row.message());
    assertEquals(row.message(), e.getMessage());
    assertEquals(row.kind(), CoreErrorKind.fromMessage(e.getMessage()));
    assertEquals(CoreErrorKind.detailOf(row.message()), e.getDetail());
    assertTrue(e instanceof GeneralSecurityException);
    assertEquals(before, NativeCore.nativeSummary(), row.message());
  }

  @Test
  void everyKindTheCallersArgumentsCanCauseIsThrownWithItsKind() throws CoreException {
    final byte[] version2 = file.clone();
    version2[8] = 2;
    final byte[] flipped = file.clone();
    flipped[1000] ^= 1;
    final byte[] otherKey = dek.clone();
    otherKey[0] ^= 1;
    final byte[] wrongPassword = "Jede Art von Fehler 2025".getBytes(UTF_8);
    final byte[] badPhrase = Phrases.ENGLISH_ZERO_TEXT.replace("about", "abandon").getBytes(UTF_8);
    final List<Row> rows = List.of(row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
                                       () -> CORE.vaultId(new byte[207])),
        row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
            () -> CORE.securityInfo(Arrays.copyOf(file, 1000))),
        row(CoreErrorKind.INVALID_FORMAT, Messages.INVALID_FORMAT,
            () -> CORE.openWithDeviceKey(DeviceKey.of(dek), new byte[65744])),
        row(CoreErrorKind.UNSUPPORTED_VERSION, Messages.UNSUPPORTED_VERSION,
            () -> CORE.unlock(PASSWORD, recoveryKey, version2)),
        row(CoreErrorKind.UNSUPPORTED_VERSION, Messages.UNSUPPORTED_VERSION,
            () -> CORE.securityInfo(version2)),
        row(CoreErrorKind.TAMPERED, Messages.TAMPERED,
            () -> CORE.openWithDeviceKey(DeviceKey.of(dek), flipped)),
        row(CoreErrorKind.TAMPERED, Messages.TAMPERED,
            () -> CORE.openWithDeviceKey(DeviceKey.of(otherKey), file)),
        row(CoreErrorKind.WRONG_CREDENTIALS, Messages.WRONG_CREDENTIALS,
            () -> CORE.unlock(wrongPassword, recoveryKey, file)),
        row(CoreErrorKind.INVALID_RECOVERY_KEY, Messages.INVALID_RECOVERY_KEY,
            () -> CORE.unlock(PASSWORD, recoveryKey.substring(1), file)),
        row(CoreErrorKind.INVALID_RECOVERY_KEY, Messages.INVALID_RECOVERY_KEY,
            () -> CORE.createVault(PASSWORD, "TBRK-")),
        row(CoreErrorKind.INVALID_MNEMONIC, Messages.MNEMONIC_WORDS,
            () -> CORE.addEntry("Name", "bitcoin", badPhrase)),
        row(CoreErrorKind.INVALID_MNEMONIC, Messages.MNEMONIC_NOT_UTF8,
            () -> CORE.addEntry("Name", "bitcoin", new byte[] {(byte) 0xFF})),
        row(CoreErrorKind.ENTRY_NOT_FOUND, Messages.ENTRY_NOT_FOUND,
            () -> CORE.revealWord(entryId.toUpperCase(java.util.Locale.ROOT), 0)),
        row(CoreErrorKind.ENTRY_NOT_FOUND, Messages.ENTRY_NOT_FOUND,
            () -> CORE.deleteEntry("kein Eintrag")),
        row(CoreErrorKind.INVALID_INPUT, Messages.PASSWORD_LENGTH,
            () -> CORE.createVault(new byte[11], recoveryKey)),
        row(CoreErrorKind.INVALID_INPUT, Messages.NAME_RULE,
            () -> CORE.addEntry(" ", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes())),
        row(CoreErrorKind.INVALID_INPUT, Messages.CHAIN_RULE,
            () -> CORE.addEntry("Name", "", Phrases.ENGLISH_ZERO.typedBytes())));
    CORE.openWithDeviceKey(DeviceKey.of(dek), file);
    assertAll(rows.stream().map(r -> () -> check(r)));

    // Locked: every method on the unlocked vault.
    final List<Row> locked = List.of(row(CoreErrorKind.LOCKED, Messages.LOCKED, CORE::summary),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, CORE::exportDeviceKey),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, () -> CORE.deleteEntry(entryId)),
        row(CoreErrorKind.LOCKED, Messages.LOCKED, () -> CORE.revealWord(entryId, 0)),
        row(CoreErrorKind.LOCKED, Messages.LOCKED,
            () -> CORE.addEntry("Name", "bitcoin", Phrases.ENGLISH_ZERO.typedBytes())));
    CORE.lock();
    for (Row r : locked) {
      final CoreException e = assertThrows(CoreException.class, r.call());
      assertEquals(CoreErrorKind.LOCKED, e.getKind());
      assertEquals(Messages.LOCKED, e.getMessage());
    }
    CORE.openWithDeviceKey(DeviceKey.of(dek), file);

    final Set<CoreErrorKind> reached = EnumSet.noneOf(CoreErrorKind.class);
    rows.forEach(r -> reached.add(r.kind()));
    reached.add(CoreErrorKind.LOCKED);
    assertEquals(EnumSet.complementOf(EnumSet.of(CoreErrorKind.RANDOM_UNAVAILABLE,
        CoreErrorKind.CRYPTO_FAILURE, CoreErrorKind.INTERNAL)), reached);
  }

  /** Throws what the row says, names no argument's content, and leaves the vault as it was. */
  private static void check(Mistake mistake, List<String> secrets) {
    final String before = NativeCore.nativeSummary();
    final RuntimeException e = assertThrows(mistake.thrown(), mistake.call(), mistake.what());
    assertEquals(mistake.thrown(), e.getClass(), mistake.what());
    final String text = String.valueOf(e.getMessage());
    for (String secret : secrets) assertFalse(text.contains(secret), mistake.what() + ": " + text);
    assertEquals(before, NativeCore.nativeSummary(), mistake.what());
  }

  @Test
  void theCallersMistakesAreTheStandardUncheckedExceptions() throws CoreException {
    final byte[] phrase = Phrases.ENGLISH_ZERO.typedBytes();
    final DeviceKey closed = DeviceKey.of(dek);
    closed.close();
    final RevealedWord closedWord;
    CORE.openWithDeviceKey(DeviceKey.of(dek), file);
    closedWord = CORE.revealWord(entryId, 0);
    closedWord.close();
    final String longText = recoveryKey.repeat(27);
    final Class<NullPointerException> npe = NullPointerException.class;
    final Class<IllegalArgumentException> iae = IllegalArgumentException.class;
    final Class<IllegalStateException> ise = IllegalStateException.class;
    final List<Mistake> mistakes = List.of(
        new Mistake(npe, "create: password", () -> CORE.createVault(null, recoveryKey)),
        new Mistake(npe, "create: key", () -> CORE.createVault(PASSWORD, null)),
        new Mistake(npe, "unlock: password", () -> CORE.unlock(null, recoveryKey, file)),
        new Mistake(npe, "unlock: key", () -> CORE.unlock(PASSWORD, null, file)),
        new Mistake(npe, "unlock: file", () -> CORE.unlock(PASSWORD, recoveryKey, null)),
        new Mistake(npe, "open: key", () -> CORE.openWithDeviceKey(null, file)),
        new Mistake(npe, "open: file", () -> CORE.openWithDeviceKey(DeviceKey.of(dek), null)),
        new Mistake(npe, "add: name", () -> CORE.addEntry(null, "bitcoin", phrase)),
        new Mistake(npe, "add: chain", () -> CORE.addEntry("Name", null, phrase)),
        new Mistake(npe, "add: phrase", () -> CORE.addEntry("Name", "bitcoin", null)),
        new Mistake(npe, "delete", () -> CORE.deleteEntry(null)),
        new Mistake(npe, "reveal", () -> CORE.revealWord(null, 0)),
        new Mistake(npe, "validate", () -> CORE.validateMnemonic(null)),
        new Mistake(npe, "security info", () -> CORE.securityInfo(null)),
        new Mistake(npe, "vault id", () -> CORE.vaultId(null)),
        new Mistake(npe, "qr", () -> CORE.qrMatrix(null)),
        new Mistake(npe, "device key", () -> DeviceKey.of(null)),
        new Mistake(iae, "reveal: position past the phrase", () -> CORE.revealWord(entryId, 12)),
        new Mistake(iae, "reveal: negative position", () -> CORE.revealWord(entryId, -1)),
        new Mistake(iae, "qr: empty", () -> CORE.qrMatrix("")),
        new Mistake(iae, "qr: over 2048 bytes", () -> CORE.qrMatrix(longText)),
        new Mistake(iae, "device key: 31 bytes", () -> DeviceKey.of(Arrays.copyOf(dek, 31))),
        new Mistake(ise, "open: closed key", () -> CORE.openWithDeviceKey(closed, file)),
        new Mistake(ise, "closed key's bytes", closed::copyBytes),
        new Mistake(ise, "closed word's bytes", closedWord::copyUtf8),
        new Mistake(ise, "closed word's characters", closedWord::toChars));
    final List<String> secrets = List.of(recoveryKey, new String(phrase, UTF_8),
        HexFormat.of().formatHex(dek), Arrays.toString(dek).substring(1, 20));
    assertAll(mistakes.stream().map(m -> () -> check(m, secrets)));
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
