package xyz.veridune.tindlebox.core;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HexFormat;
import java.util.concurrent.Callable;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.DeviceKey;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;

/**
 * Run by {@link TypedErrorsTest} in a JVM of its own with a 32 MiB heap and the failing platform
 * preloaded (tests/jvm/failing_platform.cc), on the files the test wrote into the folder it names.
 * Prints "reached KIND by CALL: MESSAGE" for each failure; exits with 1 and the reason when a
 * call did not fail with a CoreException, or the vault changed.
 */
final class PlatformFailureChild {
  private static final Tindlebox CORE = TindleboxFactory.get();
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

    CORE.openWithDeviceKey(DeviceKey.of(dek), file);
    final String summary = NativeCore.nativeSummary();
    final String id = CORE.summary().getEntries().get(0).getId();

    // The heap full: the file array of an add cannot be made.
    fail("addEntry", () -> withFullHeap(() -> CORE.addEntry("Verloren", "bitcoin", PHRASE)));
    check(summary.equals(NativeCore.nativeSummary()), "the failed add stayed");

    Files.createFile(flag);
    fail("newRecoveryKey", CORE::newRecoveryKey);
    fail("createVault", () -> CORE.createVault(PASSWORD, key));
    fail("addEntry", () -> CORE.addEntry("Neu", "bitcoin", PHRASE));
    fail("deleteEntry", () -> CORE.deleteEntry(id));
    fail("unlock", () -> CORE.unlock(PASSWORD, key, gibibyte));
    Files.delete(flag);
    check(summary.equals(NativeCore.nativeSummary()), "a failed call changed the vault");
    CORE.lock();
  }

  private static void fail(String call, Callable<?> what) throws Exception {
    final Object result;
    try {
      result = what.call();
    } catch (CoreException e) {
      System.out.println("reached " + e.getKind() + " by " + call + ": " + e.getMessage());
      return;
    }
    check(false, call + " returned " + result);
  }

  /** Fills the heap but for a little room, runs `call`, lets go of the heap. */
  private static <T> T withFullHeap(Callable<T> call) throws Exception {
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
      return call.call();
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
