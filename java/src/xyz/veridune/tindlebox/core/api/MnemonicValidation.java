package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;

/**
 * The verdict on a phrase: valid or not, with the German message to show. Holds nothing of the
 * phrase but its word count and language. Immutable; equal when every field is.
 */
@AnyThread
public final class MnemonicValidation {
  private final boolean valid;
  private final int wordCount;
  private final String language;
  private final String message;

  MnemonicValidation(boolean valid, int wordCount, String language, String message) {
    this.valid = valid;
    this.wordCount = wordCount;
    this.language = language;
    this.message = message;
  }

  /** Whether one of the ten BIP39 word lists holds every word and the checksum is right. */
  public boolean isValid() {
    return valid;
  }

  /**
   * For a valid phrase its number of words (12, 15, 18, 21 or 24); for an invalid one the number
   * of words typed, 0 when the bytes were not UTF-8.
   */
  public int getWordCount() {
    return wordCount;
  }

  /** The word list of a valid phrase ("English", …); empty for an invalid one. */
  @NonNull
  public String getLanguage() {
    return language;
  }

  /**
   * "BIP39-Wortliste und Prüfsumme sind gültig", or for an invalid phrase the message that adding
   * it would throw ("BIP39-Phrase ist ungültig: …").
   */
  @NonNull
  public String getMessage() {
    return message;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    if (this == other) return true;
    if (!(other instanceof MnemonicValidation)) return false;
    final MnemonicValidation that = (MnemonicValidation) other;
    return valid == that.valid && wordCount == that.wordCount && language.equals(that.language)
        && message.equals(that.message);
  }

  @Override
  public int hashCode() {
    int h = valid ? 1 : 0;
    h = 31 * h + wordCount;
    h = 31 * h + language.hashCode();
    return 31 * h + message.hashCode();
  }

  @NonNull
  @Override
  public String toString() {
    return "MnemonicValidation[valid=" + valid + ", wordCount=" + wordCount + ", language="
        + language + ", message=" + message + "]";
  }
}
