package xyz.veridune.tindlebox.core;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static xyz.veridune.tindlebox.core.Messages.thrownBy;

import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** How arguments cross into native code: null, reading order, odd strings, big arrays. */
class ArgumentsTest {
  static Stream<Arguments> nullArguments() {
    return Stream.of(
        Arguments.of("nativeAddEntry", (Executable) () -> NativeCore.nativeAddEntry(null, null, null),
            Messages.UNREADABLE_TEXT),
        Arguments.of("nativeCreateVault", (Executable) () -> NativeCore.nativeCreateVault(null, null),
            Messages.UNREADABLE_BYTES),
        Arguments.of("nativeDeleteEntry", (Executable) () -> NativeCore.nativeDeleteEntry(null),
            Messages.UNREADABLE_TEXT),
        Arguments.of("nativeOpenWithDek", (Executable) () -> NativeCore.nativeOpenWithDek(null, null),
            Messages.UNREADABLE_BYTES),
        Arguments.of("nativeQrMatrix", (Executable) () -> NativeCore.nativeQrMatrix(null),
            Messages.UNREADABLE_TEXT),
        Arguments.of("nativeRevealWord", (Executable) () -> NativeCore.nativeRevealWord(null, -1),
            Messages.UNREADABLE_TEXT),
        Arguments.of("nativeSecurityInfo", (Executable) () -> NativeCore.nativeSecurityInfo(null),
            Messages.UNREADABLE_BYTES),
        Arguments.of("nativeUnlockVault",
            (Executable) () -> NativeCore.nativeUnlockVault(null, null, null),
            Messages.UNREADABLE_BYTES),
        Arguments.of("nativeValidateMnemonic",
            (Executable) () -> NativeCore.nativeValidateMnemonic(null), Messages.UNREADABLE_BYTES),
        Arguments.of("nativeVaultId", (Executable) () -> NativeCore.nativeVaultId(null),
            Messages.UNREADABLE_BYTES));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("nullArguments")
  void nullIsReportedByTheKindOfTheFirstArgument(String method, Executable call, String message) {
    assertEquals(message, thrownBy(call));
  }

  @Test
  void argumentsAreReadInOrderAndTheFirstUnreadableOneDecides() {
    final byte[] password = "korrekt pferd batterie".getBytes();
    assertEquals(Messages.UNREADABLE_TEXT,
        thrownBy(() -> NativeCore.nativeUnlockVault(password, null, null)));
    assertEquals(Messages.UNREADABLE_BYTES,
        thrownBy(() -> NativeCore.nativeUnlockVault(password, "TBRK-", null)));
    assertEquals(Messages.UNREADABLE_TEXT,
        thrownBy(() -> NativeCore.nativeAddEntry("Name", null, null)));
    assertEquals(Messages.UNREADABLE_BYTES,
        thrownBy(() -> NativeCore.nativeAddEntry("Name", "bitcoin", null)));
    assertEquals(Messages.UNREADABLE_BYTES,
        thrownBy(() -> NativeCore.nativeOpenWithDek(new byte[3], null)));
    assertEquals(Messages.DEVICE_KEY_LENGTH,
        thrownBy(() -> NativeCore.nativeOpenWithDek(new byte[3], new byte[0])));
  }

  @Test
  void failedCallsLeaveTheArraysAsTheyWere() {
    final byte[] password = "korrekt pferd batterie".getBytes();
    final byte[] file = new byte[300];
    Arrays.fill(file, (byte) 0x5A);
    final byte[] passwordCopy = password.clone();
    final byte[] fileCopy = file.clone();
    thrownBy(() -> NativeCore.nativeUnlockVault(password, "kein Schlüssel", file));
    assertArrayEquals(passwordCopy, password);
    assertArrayEquals(fileCopy, file);
  }

  @Test
  void anUnpairedSurrogateArrivesAsOneReplacementCharacter() {
    // The QR matrix shows exactly which bytes native code received; each row is a lone half and
    // the text it must arrive as, the rest of the string (emoji, NUL) kept.
    final String[][] cases = {
        {"a\uD800b", "a\uFFFDb"},
        {"\uDFFF", "\uFFFD"},
        {"\uD83D\uDE00\uD800", "\uD83D\uDE00\uFFFD"},
        {"Wallet \uD83D", "Wallet \uFFFD"},
        {"\uD83D\uD83D\uDE00\u0000b", "\uFFFD\uD83D\uDE00\u0000b"},
        {"\uDE00\uD83D", "\uFFFD\uFFFD"},
        {"\uDC00".repeat(30), "\uFFFD".repeat(30)},
    };
    for (final String[] c : cases) {
      assertEquals(NativeCore.nativeQrMatrix(c[1]), NativeCore.nativeQrMatrix(c[0]), c[1]);
    }
  }

  @Test
  void wellFormedStringsArriveAsTheirUtf8() {
    final String emoji = NativeCore.nativeQrMatrix("\uD83D\uDE00");
    assertNotEquals(NativeCore.nativeQrMatrix("\uFFFD\uFFFD"), emoji);
    assertNotEquals(NativeCore.nativeQrMatrix("\uFFFD".repeat(6)), emoji);
    assertNotEquals(NativeCore.nativeQrMatrix("a"), NativeCore.nativeQrMatrix("a\u0000"));
    assertTrue(NativeCore.nativeQrMatrix("Grüße \u0000 \uD83D\uDE00").startsWith("21\n"));
  }

  @Test
  void hugeArgumentsAreRefusedByTheOperationsNotTheFrame() {
    final byte[] tooLargeForAnyVault = new byte[64 * 1024 * 1024 + 4096];
    assertEquals(Messages.INVALID_FORMAT, thrownBy(() -> NativeCore.nativeVaultId(tooLargeForAnyVault)));
    assertEquals(Messages.INVALID_FORMAT,
        thrownBy(() -> NativeCore.nativeSecurityInfo(tooLargeForAnyVault)));
    assertTrue(NativeCore.nativeValidateMnemonic(new byte[16 * 1024 * 1024])
        .startsWith("{\"valid\":false,"));
    assertEquals(Messages.INVALID_QR, thrownBy(() -> NativeCore.nativeQrMatrix("x".repeat(1 << 20))));
  }
}
