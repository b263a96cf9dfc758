package xyz.veridune.tindlebox.core.api;

import xyz.veridune.tindlebox.core.CoreErrorKind;

/**
 * A failure of the native core, as {@link Tindlebox} throws it: the library's German message,
 * unchanged, and its {@link #kind()}. A subclass of {@link IllegalStateException}, so code that
 * catches what {@link xyz.veridune.tindlebox.core.NativeCore} throws keeps working.
 *
 * <p>Show {@link #getMessage()} as it is, or map {@link #kind()} to the app's own texts. A
 * document of the library that cannot be read (which only a library of another version could
 * write) is {@link CoreErrorKind#INTERNAL} with "Interner Fehler", never another exception, and
 * the text is not attached, since it may hold the names of the vault's entries.
 */
public final class CoreException extends IllegalStateException {
  private static final long serialVersionUID = 1L;
  /** The message of {@link CoreErrorKind#INTERNAL}. */
  static final String INTERNAL_MESSAGE = "Interner Fehler";

  private final CoreErrorKind kind;

  private CoreException(CoreErrorKind kind, String message, Throwable cause) {
    super(message, cause);
    this.kind = kind;
  }

  /**
   * What went wrong, for the app to decide what to do (for example {@link
   * CoreErrorKind#WRONG_CREDENTIALS}: ask again; {@link CoreErrorKind#TAMPERED}: the stored file is
   * damaged).
   *
   * @return the kind; never {@code null}
   */
  public CoreErrorKind kind() {
    return kind;
  }

  /**
   * The detail of {@link CoreErrorKind#INVALID_INPUT} and {@link CoreErrorKind#INVALID_MNEMONIC}.
   *
   * @return the text after "Eingabe ist ungültig: " or "BIP39-Phrase ist ungültig: " ("Wortposition
   *     ist ungültig"), or {@code null} for the other kinds
   */
  public String detail() {
    return CoreErrorKind.detailOf(getMessage());
  }

  /** The failure thrown by a native method, with its message and kind. */
  static CoreException of(IllegalStateException failure) {
    final CoreErrorKind kind = CoreErrorKind.of(failure);
    // Every message the library throws has a kind; anything else would be a fault of the glue.
    return new CoreException(kind != null ? kind : CoreErrorKind.INTERNAL, failure.getMessage(),
        failure);
  }

  /** A result of the library that could not be read. */
  static CoreException internal() {
    return new CoreException(CoreErrorKind.INTERNAL, INTERNAL_MESSAGE, null);
  }
}
