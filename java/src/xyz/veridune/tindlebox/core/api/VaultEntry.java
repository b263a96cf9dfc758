package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;

/**
 * One entry of an unlocked vault as a list shows it: no phrase, nothing secret. Immutable; equal
 * when every field is.
 */
@AnyThread
public final class VaultEntry {
  private final String id;
  private final String name;
  private final String chainId;
  private final int wordCount;
  private final String language;
  private final long createdAt;
  private final long lastVerifiedAt;

  VaultEntry(String id, String name, String chainId, int wordCount, String language,
      long createdAt, long lastVerifiedAt) {
    this.id = id;
    this.name = name;
    this.chainId = chainId;
    this.wordCount = wordCount;
    this.language = language;
    this.createdAt = createdAt;
    this.lastVerifiedAt = lastVerifiedAt;
  }

  /** The entry's id (32 lowercase hexadecimal digits), which reveal and delete take. */
  @NonNull
  public String getId() {
    return id;
  }

  /** The display name, trimmed as it was stored. */
  @NonNull
  public String getName() {
    return name;
  }

  /** The chain profile, trimmed as it was stored. */
  @NonNull
  public String getChainId() {
    return chainId;
  }

  /** The number of words of the stored phrase: 12, 15, 18, 21 or 24. */
  public int getWordCount() {
    return wordCount;
  }

  /** The word list of the phrase, for example "English" or "TraditionalChinese". */
  @NonNull
  public String getLanguage() {
    return language;
  }

  /** When the entry was added, in seconds since 1970. */
  public long getCreatedAt() {
    return createdAt;
  }

  /** When the phrase was last verified, in seconds since 1970 (at first the time it was added). */
  public long getLastVerifiedAt() {
    return lastVerifiedAt;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    if (this == other) return true;
    if (!(other instanceof VaultEntry)) return false;
    final VaultEntry that = (VaultEntry) other;
    return id.equals(that.id) && name.equals(that.name) && chainId.equals(that.chainId)
        && wordCount == that.wordCount && language.equals(that.language)
        && createdAt == that.createdAt && lastVerifiedAt == that.lastVerifiedAt;
  }

  @Override
  public int hashCode() {
    int h = id.hashCode();
    h = 31 * h + name.hashCode();
    h = 31 * h + chainId.hashCode();
    h = 31 * h + wordCount;
    h = 31 * h + language.hashCode();
    h = 31 * h + Long.hashCode(createdAt);
    return 31 * h + Long.hashCode(lastVerifiedAt);
  }

  @NonNull
  @Override
  public String toString() {
    return "VaultEntry[id=" + id + ", name=" + name + ", chainId=" + chainId + ", wordCount="
        + wordCount + ", language=" + language + ", createdAt=" + createdAt + ", lastVerifiedAt="
        + lastVerifiedAt + "]";
  }
}
