package xyz.veridune.tindlebox.core.api;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import xyz.veridune.tindlebox.core.CoreErrorKind;

/**
 * The failure the typed API makes of what NativeCore throws: its kind is never null, whatever the
 * text. A text the Java side does not know (a newer library's, a bug of the glue) is INTERNAL with
 * the text kept, so an app's switch over the kind never meets null.
 */
class CoreExceptionTest {
  /** What CoreException makes of a NativeCore failure with this message. */
  private static Executable maps(String message, CoreErrorKind kind, String shown, String detail) {
    return () -> {
      final IllegalStateException thrown = new IllegalStateException(message);
      final CoreException e = CoreException.of(thrown);
      assertEquals(kind, e.getKind(), message);
      assertEquals(shown, e.getMessage(), message);
      assertEquals(detail, e.getDetail(), message);
      assertSame(thrown, e.getCause());
    };
  }

  @Test
  void everyTextHasAKindAndUnknownOnesAreInternalWithTheTextKept() {
    final List<Executable> checks = new ArrayList<>();
    checks.add(maps(
        "Ungültiges Vault-Format", CoreErrorKind.INVALID_FORMAT, "Ungültiges Vault-Format", null));
    checks.add(maps("Eingabe ist ungültig: Name muss 1 bis 80 Zeichen lang sein",
        CoreErrorKind.INVALID_INPUT, "Eingabe ist ungültig: Name muss 1 bis 80 Zeichen lang sein",
        "Name muss 1 bis 80 Zeichen lang sein"));
    checks.add(maps("BIP39-Phrase ist ungültig: ungültige Länge", CoreErrorKind.INVALID_MNEMONIC,
        "BIP39-Phrase ist ungültig: ungültige Länge", "ungültige Länge"));
    for (String unknown : List.of("Out of memory", "Interner Fehler.",
             "Eingabe ist ungültig: ", "vault is locked", "")) {
      checks.add(maps(unknown, CoreErrorKind.INTERNAL, unknown, null));
    }
    checks.add(maps(null, CoreErrorKind.INTERNAL, "Interner Fehler", null));
    assertAll(checks.stream());
  }

  @Test
  void aFakesFailureHasItsKindAndMessage() {
    final CoreException e = new CoreException(
        CoreErrorKind.WRONG_CREDENTIALS, "Masterpasswort oder Recovery-Key ist falsch");
    assertEquals(CoreErrorKind.WRONG_CREDENTIALS, e.getKind());
    assertNull(e.getDetail());
    assertNull(e.getCause());
    assertThrows(NullPointerException.class, () -> new CoreException(null, "Interner Fehler"));
    assertThrows(NullPointerException.class, () -> new CoreException(CoreErrorKind.INTERNAL, null));
  }
}
