package xyz.veridune.tindlebox.core;

/**
 * The kind of a failure of {@link NativeCore}, told by the German message of the {@link
 * IllegalStateException} it throws. Pure Java: it needs no library and may be used where the
 * library never loaded.
 *
 * <p>Ten kinds have one fixed message; {@link #INVALID_INPUT} and {@link #INVALID_MNEMONIC} have a
 * fixed beginning followed by a detail ("Eingabe ist ungültig: Wortposition ist ungültig").
 */
public enum CoreErrorKind {
  INVALID_FORMAT("Ungültiges Vault-Format", false),
  UNSUPPORTED_VERSION("Nicht unterstützte Vault-Version", false),
  TAMPERED("Vault-Datei ist beschädigt oder manipuliert", false),
  WRONG_CREDENTIALS("Masterpasswort oder Recovery-Key ist falsch", false),
  INVALID_RECOVERY_KEY("Recovery-Key ist ungültig oder hat eine falsche Prüfsumme", false),
  INVALID_MNEMONIC("BIP39-Phrase ist ungültig: ", true),
  LOCKED("Vault ist gesperrt", false),
  ENTRY_NOT_FOUND("Eintrag wurde nicht gefunden", false),
  INVALID_INPUT("Eingabe ist ungültig: ", true),
  RANDOM_UNAVAILABLE("Kryptografischer Zufallsgenerator ist nicht verfügbar", false),
  CRYPTO_FAILURE("Kryptografischer Vorgang ist fehlgeschlagen", false),
  INTERNAL("Interner Fehler", false);

  private final String message;
  private final boolean hasDetail;

  CoreErrorKind(String message, boolean hasDetail) {
    this.message = message;
    this.hasDetail = hasDetail;
  }

  /**
   * The kind whose message this is.
   *
   * @param message the message of an exception thrown by {@link NativeCore}
   * @return its kind, or {@code null} for a text the library does not throw (also for {@code
   *     null}, and for a beginning without its detail)
   */
  public static CoreErrorKind fromMessage(String message) {
    if (message == null) {
      return null;
    }
    for (CoreErrorKind kind : values()) {
      if (kind.hasDetail
          ? message.startsWith(kind.message) && message.length() > kind.message.length()
          : message.equals(kind.message)) {
        return kind;
      }
    }
    return null;
  }

  /**
   * The kind of a failure thrown by {@link NativeCore}.
   *
   * @param failure the exception a native method threw
   * @return its kind, or {@code null} when its message is none of the library's
   */
  public static CoreErrorKind of(IllegalStateException failure) {
    return fromMessage(failure.getMessage());
  }

  /**
   * The detail of a message of {@link #INVALID_INPUT} or {@link #INVALID_MNEMONIC}.
   *
   * @param message the message of an exception thrown by {@link NativeCore}
   * @return the text after the fixed beginning ("Wortposition ist ungültig"), or {@code null} when
   *     the message is of another kind or none of the library's
   */
  public static String detailOf(String message) {
    CoreErrorKind kind = fromMessage(message);
    return kind != null && kind.hasDetail ? message.substring(kind.message.length()) : null;
  }
}
