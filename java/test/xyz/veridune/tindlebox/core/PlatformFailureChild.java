package xyz.veridune.tindlebox.core;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HexFormat;
import java.util.function.Supplier;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.Tindlebox;

/**
 * Run by {@link TypedErrorsTest} in a JVM of its own with a 32 MiB heap and the failing platform
 * preloaded (tests/jvm/failing_platform.cc), on the files the test wrote into the folder it names.
 * Prints "reached KIND by CALL: MESSAGE" for each failure; exits with 1 and the reason when a
 * call did not fail with a CoreException, or the vault changed.
 */
final class PlatformFailureChild {
  private static final byte[] PASSWORD = "Jede Art von Fehler 2024".getBytes(StandardCharsets.UTF_8);
  private static final byte[] PHRASE = Phrases.ENGLISH_ZERO.typedBytes();

  /** What keeps the heap full: a chain of arrays, so holding it needs no growing list. */
  private static Object[] filler;

  private PlatformFailureChild() {}

  public static void main(String[] args) throws Exception {
    final Path folder = Path.of(args[0]);
    final byte[] file = Files.readAllBytes(folder.resolve("file"));
    final byte[] gibibyte = Files.readAllBytes(folder.resolve("gibibyte"));
    final byte[] dek = HexFormat.of().parseHex(Files.readString(folder.resolve("dek")));
    final String key = Files.readString(folder.resolve("key"));
    final Path flag = folder.resolve("failing");

    Tindlebox.openWithDeviceKey(dek, file);
    final String summary = NativeCore.nativeSummary();
    final String id = Tindlebox.summary().entries().get(0).id();

    // The heap full: the file array of an add cannot be made.
    fail("addEntry", () -> withFullHeap(() -> Tindlebox.addEntry("Verloren", "bitcoin", PHRASE)));
    check(summary.equals(NativeCore.nativeSummary()), "the failed add stayed");

    Files.createFile(flag);
    fail("newRecoveryKey", Tindlebox::newRecoveryKey);
    fail("createVault", () -> Tindlebox.createVault(PASSWORD, key));
    fail("addEntry", () -> Tindlebox.addEntry("Neu", "bitcoin", PHRASE));
    fail("deleteEntry", () -> Tindlebox.deleteEntry(id));
    fail("unlock", () -> Tindlebox.unlock(PASSWORD, key, gibibyte));
    Files.delete(flag);
    check(summary.equals(NativeCore.nativeSummary()), "a failed call changed the vault");
    Tindlebox.lock();
  }

  private static void fail(String call, Supplier<?> what) {
    final Object result;
    try {
      result = what.get();
    } catch (CoreException e) {
      System.out.println("reached " + e.kind() + " by " + call + ": " + e.getMessage());
      return;
    }
    check(false, call + " returned " + result);
  }

  /** Fills the heap but for a little room, runs `call`, lets go of the heap. */
  private static <T> T withFullHeap(Supplier<T> call) {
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
      return call.get();
    } finally {
      filler = null;
    }
  }

  private static void check(boolean condition, String reason) {
    if (condition) return;
    System.out.println("FAILED: " + reason);
    System.exit(1);
  }
}
