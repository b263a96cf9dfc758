package xyz.veridune.tindlebox.core.api;

import static java.nio.charset.StandardCharsets.UTF_8;

import java.util.Arrays;
import xyz.veridune.tindlebox.core.NativeCore;

/**
 * What the typed API costs per call over NativeCore, for the summary, opening with the device key
 * and adding an entry, in vaults of 10, 1 000 and 10 000 entries. Each round times the NativeCore
 * call and the typed call one after the other on the same state; the figures are medians over
 * the rounds, after warm-up rounds that are not counted. Also the reading of the summary text
 * alone (the strict reader and the value classes), which is most of the difference.
 *
 * <p>Not a test: run by ./run bench. Argument: the number of rounds for 10 000 entries (default
 * 30; the smaller vaults get more).
 */
public final class FacadeBench {
  private static final Tindlebox CORE = TindleboxFactory.get();
  private static final byte[] PHRASE =
      "legal winner thank year wave sausage worth useful legal winner thank yellow".getBytes(UTF_8);

  private FacadeBench() {}

  public static void main(String[] args) throws CoreException {
    final int bigRounds = args.length > 0 ? Integer.parseInt(args[0]) : 30;
    final String key = NativeCore.nativeGenerateRecoveryKey();
    NativeCore.nativeCreateVault("Messung der Fassade 2024".getBytes(UTF_8), key);
    final byte[] dek = NativeCore.nativeExportDek();
    byte[] file = null;
    int entries = 0;
    System.out.println("typed API over NativeCore, median per call (µs): NativeCore, typed,"
        + " difference; reading the summary text alone");
    for (int target : new int[] {10, 1_000, 10_000}) {
      while (entries < target) {
        file = NativeCore.nativeAddEntry("Wallet " + entries + " \"Zitat\" Grüße \uD83D\uDE00",
            "bitcoin", PHRASE);
        ++entries;
      }
      final int rounds = target >= 10_000 ? bigRounds : target >= 1_000 ? 200 : 2_000;
      measure(target, rounds, dek, file);
    }
    NativeCore.nativeLock();
  }

  private static void measure(int entries, int rounds, byte[] dek, byte[] file)
      throws CoreException {
    final int warmUp = Math.max(5, rounds / 5);
    final DeviceKey key = DeviceKey.of(dek);
    final long[][] summary = new long[2][rounds];
    final long[][] open = new long[2][rounds];
    final long[][] add = new long[2][rounds];
    final long[] parse = new long[rounds];
    long sink = 0;
    for (int round = -warmUp; round < rounds; ++round) {
      final boolean counted = round >= 0;
      final int r = Math.max(round, 0);
      long t = System.nanoTime();
      final String text = NativeCore.nativeSummary();
      long u = System.nanoTime();
      final VaultSummary typed = CORE.summary();
      long v = System.nanoTime();
      final VaultSummary parsed = Documents.summary(text);
      long w = System.nanoTime();

      sink += text.length() + typed.getEntries().size() + parsed.getEntries().size();
      if (counted) {
        summary[0][r] = u - t;
        summary[1][r] = v - u;
        parse[r] = w - v;
      }

      t = System.nanoTime();
      sink += NativeCore.nativeOpenWithDek(dek, file).length();
      u = System.nanoTime();
      sink += CORE.openWithDeviceKey(key, file).getEntries().size();
      v = System.nanoTime();
      if (counted) {
        open[0][r] = u - t;
        open[1][r] = v - u;
      }

      // Each add on the vault of `entries` entries: reopened (not timed) before each.
      NativeCore.nativeOpenWithDek(dek, file);
      t = System.nanoTime();
      sink += NativeCore.nativeAddEntry("Neu", "bitcoin", PHRASE).length;
      u = System.nanoTime();
      NativeCore.nativeOpenWithDek(dek, file);
      v = System.nanoTime();
      sink += CORE.addEntry("Neu", "bitcoin", PHRASE).length;
      w = System.nanoTime();
      if (counted) {
        add[0][r] = u - t;
        add[1][r] = w - v;
      }
    }
    NativeCore.nativeOpenWithDek(dek, file);
    System.out.printf("%6d entries (file %d bytes, summary %d characters, %d rounds)%n", entries,
        file.length, NativeCore.nativeSummary().length(), rounds);
    report("summary", summary);
    report("open with device key", open);
    report("add", add);
    System.out.printf("  %-22s %10.1f%n", "reading the summary", median(parse) / 1e3);
    if (sink == 42) System.out.println();
  }

  private static void report(String what, long[][] times) {
    final double plain = median(times[0]) / 1e3;
    final double typed = median(times[1]) / 1e3;
    System.out.printf("  %-22s %10.1f %10.1f %+10.1f (%+.1f%%)%n", what, plain, typed,
        typed - plain, 100 * (typed - plain) / plain);
  }

  private static double median(long[] values) {
    final long[] sorted = values.clone();
    Arrays.sort(sorted);
    final int n = sorted.length;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  }
}
