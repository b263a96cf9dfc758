package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import androidx.annotation.Nullable;
import java.util.List;

/**
 * What a list of an unlocked vault's entries shows: no phrase and no key. Immutable; equal when
 * every field and every entry is.
 */
@AnyThread
public final class VaultSummary {
  private final int schema;
  private final long createdAt;
  private final long updatedAt;
  private final List<VaultEntry> entries;

  VaultSummary(int schema, long createdAt, long updatedAt, List<VaultEntry> entries) {
    this.schema = schema;
    this.createdAt = createdAt;
    this.updatedAt = updatedAt;
    this.entries = entries;
  }

  /** The version of the vault's record layout (1). */
  public int getSchema() {
    return schema;
  }

  /** When the vault was created, in seconds since 1970. */
  public long getCreatedAt() {
    return createdAt;
  }

  /** When the vault last changed, in seconds since 1970. */
  public long getUpdatedAt() {
    return updatedAt;
  }

  /** The entries in stored order (the order they were added); an unmodifiable list. */
  @NonNull
  public List<VaultEntry> getEntries() {
    return entries;
  }

  /**
   * The entry with this id.
   *
   * @param id an entry id, compared exactly
   * @return the entry, or {@code null} when the summary has none with that id
   */
  @Nullable
  public VaultEntry findEntry(@NonNull String id) {
    for (VaultEntry entry : entries) {
      if (entry.getId().equals(id))
        return entry;
    }
    return null;
  }

  @Override
  public boolean equals(@Nullable Object other) {
    if (this == other) return true;
    if (!(other instanceof VaultSummary)) return false;
    final VaultSummary that = (VaultSummary) other;
    return schema == that.schema && createdAt == that.createdAt && updatedAt == that.updatedAt
        && entries.equals(that.entries);
  }

  @Override
  public int hashCode() {
    int h = schema;
    h = 31 * h + Long.hashCode(createdAt);
    h = 31 * h + Long.hashCode(updatedAt);
    return 31 * h + entries.hashCode();
  }

  @NonNull
  @Override
  public String toString() {
    return "VaultSummary[schema=" + schema + ", createdAt=" + createdAt + ", updatedAt="
        + updatedAt + ", entries=" + entries + "]";
  }
}
