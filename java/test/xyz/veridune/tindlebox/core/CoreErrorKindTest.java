package xyz.veridune.tindlebox.core;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.api.Test;

/** The message-to-kind helper against the messages the library really throws. */
class CoreErrorKindTest {
  private static CoreErrorKind kindOfCall(Runnable call) {
    try {
      call.run();
    } catch (IllegalStateException e) {
      return CoreErrorKind.of(e);
    }
    throw new AssertionError("the call did not throw");
  }

  @Test
  void thrownMessagesMapToTheirKinds() {
    // None of these touches the unlocked vault the other tests may hold.
    assertEquals(CoreErrorKind.INVALID_FORMAT, kindOfCall(() -> NativeCore.nativeVaultId(new byte[3])));
    assertEquals(
        CoreErrorKind.INVALID_INPUT, kindOfCall(() -> NativeCore.nativeRevealWord("x", -1)));
    assertEquals(CoreErrorKind.INVALID_INPUT, kindOfCall(() -> NativeCore.nativeQrMatrix("")));
    assertEquals(
        CoreErrorKind.INVALID_RECOVERY_KEY,
        kindOfCall(() -> NativeCore.nativeCreateVault(new byte[16], "TBRK-nonsense")));
  }

  @Test
  void detailsAndForeignTexts() {
    assertEquals(
        "Wortposition ist ungültig",
        CoreErrorKind.detailOf("Eingabe ist ungültig: Wortposition ist ungültig"));
    assertEquals(
        CoreErrorKind.INVALID_MNEMONIC,
        CoreErrorKind.fromMessage("BIP39-Phrase ist ungültig: ungültige Länge"));
    assertEquals(CoreErrorKind.INTERNAL, CoreErrorKind.fromMessage("Interner Fehler"));
    assertNull(CoreErrorKind.detailOf("Interner Fehler"));
    assertNull(CoreErrorKind.fromMessage("Eingabe ist ungültig: "));
    assertNull(CoreErrorKind.fromMessage("Interner Fehler."));
    assertNull(CoreErrorKind.fromMessage("Out of memory"));
    assertNull(CoreErrorKind.fromMessage(null));
  }
}
