package xyz.veridune.tindlebox.core.api;

import androidx.annotation.NonNull;
import androidx.annotation.Nullable;
import java.security.GeneralSecurityException;
import java.util.Objects;
import xyz.veridune.tindlebox.core.CoreErrorKind;

/**
 * A failure of the native core, as {@link Tindlebox} throws it: the library's German message,
 * unchanged, and its {@link #getKind()}. A checked exception, as the security exceptions of the
 * platform are: every one of these is something an app must expect (a wrong password, a damaged
 * file, a phrase with a typing error) and handle where it calls, never a bug of the app; the app's
 * own mistakes are the standard unchecked exceptions (see {@link Tindlebox}).
 *
 * <p>Show {@link #getMessage()} as it is, or map {@link #getKind()} to the app's own texts. The
 * kind is never {@code null}: a text the library does not throw (which only a library of another
 * version could) is {@link CoreErrorKind#INTERNAL} with that text kept as the message. A document
 * of the library that cannot be read is {@code INTERNAL} with "Interner Fehler", and the document
 * is not attached, since it may hold the names of the vault's entries.
 */
public final class CoreException extends GeneralSecurityException {
  private static final long serialVersionUID = 2L;
  /** The message of {@link CoreErrorKind#INTERNAL}. */
  static final String INTERNAL_MESSAGE = "Interner Fehler";

  private final CoreErrorKind kind;

  /**
   * A failure of the given kind, for a fake of {@link Tindlebox} in an app's tests.
   *
   * @param kind what went wrong
   * @param message the text to show; for {@code INVALID_INPUT} and {@code INVALID_MNEMONIC} the
   *     library's beginning and a detail ("Eingabe ist ungültig: …")
   * @throws NullPointerException for a {@code null} kind or message
   */
  public CoreException(@NonNull CoreErrorKind kind, @NonNull String message) {
    this(kind, message, null);
  }

  private CoreException(CoreErrorKind kind, String message, Throwable cause) {
    super(Objects.requireNonNull(message, "message"), cause);
    this.kind = Objects.requireNonNull(kind, "kind");
  }

  /**
   * What went wrong, for the app to decide what to do (for example {@link
   * CoreErrorKind#WRONG_CREDENTIALS}: ask again; {@link CoreErrorKind#TAMPERED}: the stored file is
   * damaged).
   *
   * @return the kind; never {@code null}
   */
  @NonNull
  public CoreErrorKind getKind() {
    return kind;
  }

  /**
   * The detail of {@link CoreErrorKind#INVALID_INPUT} and {@link CoreErrorKind#INVALID_MNEMONIC}.
   *
   * @return the text after "Eingabe ist ungültig: " or "BIP39-Phrase ist ungültig: " ("Name muss 1
   *     bis 80 Zeichen lang sein"), or {@code null} for the other kinds
   */
  @Nullable
  public String getDetail() {
    return kind == CoreErrorKind.INVALID_INPUT || kind == CoreErrorKind.INVALID_MNEMONIC
        ? CoreErrorKind.detailOf(getMessage())
        : null;
  }

  /** The message, never {@code null}. */
  @NonNull
  @Override
  public String getMessage() {
    return super.getMessage();
  }

  /**
   * The failure thrown by a native method, with its message and kind; a message that is none of
   * the library's is {@code INTERNAL} with the message kept.
   */
  static CoreException of(IllegalStateException failure) {
    final String message = failure.getMessage();
    final CoreErrorKind kind = CoreErrorKind.fromMessage(message);
    return new CoreException(kind != null ? kind : CoreErrorKind.INTERNAL,
        message != null ? message : INTERNAL_MESSAGE, failure);
  }

  /** A result of the library that could not be read. */
  static CoreException internal() {
    return new CoreException(CoreErrorKind.INTERNAL, INTERNAL_MESSAGE, null);
  }
}
