package xyz.veridune.tindlebox.core;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Supplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Run by {@link HeapExhaustionTest} in a JVM of its own with a small heap: an add and a delete
 * are called with the heap full, so the 65744-byte file array cannot be made. Each must leave the
 * unlocked vault as it was, and the next file must hold only the changes that were returned.
 * Prints what the calls threw; exits with 1 and the reason when something is wrong.
 */
final class HeapExhaustionChild {
  private static final byte[] PHRASE =
      ("legal winner thank year wave sausage worth useful legal winner thank yellow")
          .getBytes(StandardCharsets.UTF_8);
  private static final Pattern NAME = Pattern.compile("\"name\":\"([^\"]*)\"");
  private static final Pattern FIRST_ID = Pattern.compile("\\{\"id\":\"([0-9a-f]{32})\"");

  /** What keeps the heap full: a chain of arrays, so holding it needs no growing list. */
  private static Object[] filler;

  private HeapExhaustionChild() {}

  public static void main(String[] args) {
    final String key = NativeCore.nativeGenerateRecoveryKey();
    NativeCore.nativeCreateVault("Speicher ist voll 2024".getBytes(StandardCharsets.UTF_8), key);
    final byte[] dek = NativeCore.nativeExportDek();
    NativeCore.nativeAddEntry("Erster", "bitcoin", PHRASE);
    final String before = NativeCore.nativeSummary();
    final Matcher id = FIRST_ID.matcher(before);
    check(id.find(), "no entry id in " + before);
    final String firstId = id.group(1);

    final Throwable addFailure =
        withFullHeap(() -> NativeCore.nativeAddEntry("Verloren", "bitcoin", PHRASE));
    check(before.equals(NativeCore.nativeSummary()),
        "the failed add stayed: " + NativeCore.nativeSummary());
    final Throwable deleteFailure = withFullHeap(() -> NativeCore.nativeDeleteEntry(firstId));
    check(before.equals(NativeCore.nativeSummary()),
        "the failed delete stayed: " + NativeCore.nativeSummary());

    final byte[] next = NativeCore.nativeAddEntry("Danach", "bitcoin", PHRASE);
    NativeCore.nativeLock();
    final List<String> names = namesIn(NativeCore.nativeOpenWithDek(dek, next));
    check(names.equals(List.of("Erster", "Danach")), "the next file holds " + names);
    System.out.println("add threw: " + addFailure);
    System.out.println("delete threw: " + deleteFailure);
  }

  /**
   * Fills the heap up to half the file's size, runs `call`, lets go of the heap; what it threw.
   * The room left lets the runtime make the small objects of the call (the exception among
   * them), just not the file.
   */
  private static Throwable withFullHeap(Supplier<byte[]> call) {
    byte[] result = null;
    Throwable thrown = null;
    try {
      byte[] room = new byte[32 * 1024];
      for (int size = 1 << 20; size >= 16; size >>= 2) {
        try {
          while (true) filler = new Object[] {filler, new byte[size]};
        } catch (OutOfMemoryError full) {
          // on to smaller pieces
        }
      }
      room = null;
      result = call.get();
    } catch (Throwable t) {
      thrown = t;
    } finally {
      filler = null;
    }
    check(result == null, "the call returned a file with the heap full: not provoked");
    // The library's own failure for a result it could not make. A VM error instead would mean
    // the call may never have reached the change, and proves nothing.
    check(thrown instanceof IllegalStateException && Messages.INTERNAL.equals(thrown.getMessage()),
        "unexpected failure: " + thrown);
    return thrown;
  }

  private static List<String> namesIn(String summary) {
    final List<String> names = new ArrayList<>();
    final Matcher m = NAME.matcher(summary);
    while (m.find()) names.add(m.group(1));
    return names;
  }

  private static void check(boolean condition, String reason) {
    if (condition) return;
    System.out.println("FAILED: " + reason);
    System.exit(1);
  }
}
