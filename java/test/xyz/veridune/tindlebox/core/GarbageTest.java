package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.SplittableRandom;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.LongAdder;
import java.util.function.Supplier;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.DeviceKey;
import xyz.veridune.tindlebox.core.api.MnemonicValidation;
import xyz.veridune.tindlebox.core.api.QrMatrix;
import xyz.veridune.tindlebox.core.api.RevealedWord;
import xyz.veridune.tindlebox.core.api.SecurityInfo;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;
import xyz.veridune.tindlebox.core.api.VaultId;

/**
 * Every method with arguments drawn at random: null, empty and huge arrays, random bytes, real and
 * damaged vault files, random strings with NUL, supplementary characters and unpaired surrogates,
 * and any position. A call may only return a well-formed result or throw IllegalStateException
 * with one of the messages that method can give; anything else fails the test, and the JNI checks
 * of the VM watch every call.
 *
 * <p>A third of the calls go through the typed API instead (xyz.veridune.tindlebox.core.api):
 * there a failure must also be a CoreException of the message's kind or one of the standard
 * exceptions of a caller's mistake (a null or out-of-range argument), and a result must have been
 * read into its type, so a document the typed API cannot read fails the test as well.
 *
 * <p>No call here can reach Argon2id: creation and unlocking never get a well-formed recovery key.
 */
class GarbageTest {
  private static final Tindlebox CORE = TindleboxFactory.get();
  private static final int THREADS = 4;
  private static final int CALLS_PER_THREAD = 3000;
  private static final long RUN_NANOS = 3_000_000_000L;
  private static final Set<Integer> FILE_SIZES =
      Set.of(65744, 262352, 1048784, 4194512, 16777424, 67109072);
  private static final String VALID_PHRASE_MESSAGE = "BIP39-Wortliste und Prüfsumme sind gültig";
  private static final Set<String> MNEMONIC = Set.of(Messages.MNEMONIC_LENGTH,
      Messages.MNEMONIC_NOT_UTF8, Messages.MNEMONIC_WORDS, Messages.MNEMONIC_WORD_COUNT);

  /** The messages each method may throw for bad input; none of them may throw any other. */
  static final Map<String, Set<String>> ALLOWED = Map.ofEntries(
      Map.entry("nativeAddEntry", union(MNEMONIC, Messages.UNREADABLE_TEXT,
          Messages.UNREADABLE_BYTES, Messages.LOCKED, Messages.NAME_RULE, Messages.CHAIN_RULE)),
      Map.entry("nativeCoreVersion", Set.of()),
      Map.entry("nativeCreateVault", Set.of(Messages.UNREADABLE_BYTES, Messages.UNREADABLE_TEXT,
          Messages.INVALID_RECOVERY_KEY)),
      Map.entry("nativeDeleteEntry", Set.of(Messages.UNREADABLE_TEXT, Messages.LOCKED,
          Messages.ENTRY_NOT_FOUND)),
      Map.entry("nativeExportDek", Set.of(Messages.LOCKED)),
      Map.entry("nativeGenerateRecoveryKey", Set.of()),
      Map.entry("nativeIsUnlocked", Set.of()),
      Map.entry("nativeLock", Set.of()),
      Map.entry("nativeOpenWithDek", Set.of(Messages.UNREADABLE_BYTES, Messages.DEVICE_KEY_LENGTH,
          Messages.INVALID_FORMAT, Messages.UNSUPPORTED_VERSION, Messages.TAMPERED)),
      Map.entry("nativeQrMatrix", Set.of(Messages.UNREADABLE_TEXT, Messages.INVALID_QR,
          Messages.QR_TOO_LONG)),
      Map.entry("nativeRevealWord", Set.of(Messages.UNREADABLE_TEXT, Messages.WORD_POSITION,
          Messages.LOCKED, Messages.ENTRY_NOT_FOUND)),
      Map.entry("nativeSecurityInfo", Set.of(Messages.UNREADABLE_BYTES, Messages.INVALID_FORMAT,
          Messages.UNSUPPORTED_VERSION)),
      Map.entry("nativeSummary", Set.of(Messages.LOCKED)),
      Map.entry("nativeUnlockVault", Set.of(Messages.UNREADABLE_BYTES, Messages.UNREADABLE_TEXT,
          Messages.INVALID_FORMAT, Messages.UNSUPPORTED_VERSION, Messages.INVALID_RECOVERY_KEY)),
      Map.entry("nativeValidateMnemonic", Set.of(Messages.UNREADABLE_BYTES)),
      Map.entry("nativeVaultId", Set.of(Messages.UNREADABLE_BYTES, Messages.INVALID_FORMAT,
          Messages.UNSUPPORTED_VERSION)));

  private static final char[] WHITE_SPACE = "\t\n\u000b\f\r \u0085\u00a0\u1680\u2000\u2005\u200a\u2028\u2029\u202f\u205f\u3000".toCharArray();

  private static String recoveryKey;
  private static byte[] file;
  private static byte[] dek;
  private static List<String> ids;
  private static String summary;
  private static List<byte[]> hugeArrays;
  private static String hugeString;

  @BeforeAll
  static void createVault() {
    recoveryKey = NativeCore.nativeGenerateRecoveryKey();
    NativeCore.nativeCreateVault("Müll rein, Deutsch raus".getBytes(UTF_8), recoveryKey);
    dek = NativeCore.nativeExportDek();
    for (Phrases.Phrase phrase : Phrases.ALL) {
      file = NativeCore.nativeAddEntry(phrase.language(), "garbage", phrase.typedBytes());
    }
    summary = NativeCore.nativeSummary();
    ids = VaultSummary.parse(summary).ids();

    final SplittableRandom random = new SplittableRandom(5);
    hugeArrays = new ArrayList<>();
    for (int size : new int[] {1 << 20, (3 << 20) + 7, 4 << 20}) {
      final byte[] array = new byte[size];
      random.nextBytes(array);
      hugeArrays.add(array);
    }
    // A real header in front of 4 MiB of random ciphertext: it parses, and its tag fails.
    final byte[] headed = new byte[192 + (4 << 20) + 16];
    random.nextBytes(headed);
    System.arraycopy(file, 0, headed, 0, 184);
    ByteBuffer.wrap(headed, 184, 8).order(ByteOrder.LITTLE_ENDIAN).putLong(headed.length - 192);
    hugeArrays.add(headed);
    final StringBuilder text = new StringBuilder(1 << 20);
    while (text.length() < (1 << 20)) text.append((char) random.nextInt(0x10000));
    hugeString = text.toString();
  }

  @AfterAll
  static void lock() {
    NativeCore.nativeLock();
  }

  private static Set<String> union(Set<String> set, String... more) {
    final Set<String> all = new java.util.HashSet<>(set);
    all.addAll(List.of(more));
    return Set.copyOf(all);
  }

  private static byte[] randomBytes(SplittableRandom r, int length) {
    final byte[] bytes = new byte[length];
    r.nextBytes(bytes);
    return bytes;
  }

  private static byte[] bytes(SplittableRandom r) {
    switch (r.nextInt(15)) {
      case 0: return null;
      case 1: return new byte[0];
      case 2: return randomBytes(r, 1 + r.nextInt(64));
      case 3: return randomBytes(r, 65 + r.nextInt(4096));
      case 4: return randomBytes(r, r.nextInt(70_000));
      case 5: return hugeArrays.get(r.nextInt(hugeArrays.size()));
      case 6: return file.clone();
      case 7: {
        final byte[] damaged = file.clone();
        for (int n = 1 + r.nextInt(4); n > 0; --n) damaged[r.nextInt(damaged.length)] ^= 1 << r.nextInt(8);
        return damaged;
      }
      case 8: {
        final byte[] damaged = file.clone();
        damaged[r.nextInt(192)] = (byte) r.nextInt(256); // somewhere in the header fields
        return damaged;
      }
      case 9: return java.util.Arrays.copyOf(file, r.nextInt(file.length + 100));
      case 10: return dek.clone();
      case 11: return java.util.Arrays.copyOf(dek, r.nextBoolean() ? 31 : 33);
      case 12: return Phrases.ALL.get(r.nextInt(Phrases.ALL.size())).typedBytes();
      case 13: {
        final byte[] phrase = Phrases.ALL.get(r.nextInt(Phrases.ALL.size())).typedBytes();
        phrase[r.nextInt(phrase.length)] = (byte) r.nextInt(256);
        return phrase;
      }
      default: return string(r, 1 + r.nextInt(200)).getBytes(UTF_8);
    }
  }

  /** Characters of every kind: ASCII, NUL, white space, any UTF-16 unit, pairs and lone halves. */
  private static String string(SplittableRandom r, int length) {
    final StringBuilder s = new StringBuilder(length);
    while (s.length() < length) {
      switch (r.nextInt(7)) {
        case 0 -> s.append((char) (0x20 + r.nextInt(0x5f)));
        case 1 -> s.append('\u0000');
        case 2 -> s.append(WHITE_SPACE[r.nextInt(WHITE_SPACE.length)]);
        case 3 -> s.append((char) r.nextInt(0x10000));
        case 4 -> s.appendCodePoint(0x10000 + r.nextInt(0x100000));
        case 5 -> s.append((char) (0xD800 + r.nextInt(0x800)));
        default -> s.append("äöü€ß日本語한국어".charAt(r.nextInt(11)));
      }
    }
    return s.toString();
  }

  /** Any text but a well-formed recovery key. */
  private static String text(SplittableRandom r) {
    switch (r.nextInt(13)) {
      case 0: return null;
      case 1: return "";
      case 11: {
        // Around the largest QR text: 2048 bytes of UTF-8.
        final StringBuilder s = new StringBuilder();
        for (int n = 2030 + r.nextInt(30); n > 0; --n) s.append((char) (0x21 + r.nextInt(0x5e)));
        return s.toString();
      }
      case 2: return string(r, 1 + r.nextInt(40));
      case 3: return string(r, 41 + r.nextInt(400));
      case 4: return hugeString;
      case 5: {
        final String id = ids.get(r.nextInt(ids.size()));
        return r.nextBoolean() ? id : id.toUpperCase(java.util.Locale.ROOT);
      }
      case 6: {
        // A recovery key with one group character replaced by a digit base32 does not use.
        int at = 5 + r.nextInt(72);
        if (recoveryKey.charAt(at) == '-') ++at;
        return recoveryKey.substring(0, at) + "0189".charAt(r.nextInt(4))
            + recoveryKey.substring(at + 1);
      }
      case 7: return "TBRK-" + string(r, r.nextInt(80));
      case 8: {
        final StringBuilder s = new StringBuilder();
        for (int n = r.nextInt(8); n >= 0; --n) s.append(WHITE_SPACE[r.nextInt(WHITE_SPACE.length)]);
        return s.toString();
      }
      case 9: return "\uD800".repeat(1 + r.nextInt(30));
      case 10: return "bitcoin";
      default: return "Name " + r.nextInt(100);
    }
  }

  private static int position(SplittableRandom r) {
    switch (r.nextInt(6)) {
      case 0: return -1;
      case 1: return Integer.MIN_VALUE;
      case 2: return Integer.MAX_VALUE;
      case 3: return r.nextInt(30);
      case 4: return 255 + r.nextInt(3);
      default: return r.nextInt();
    }
  }

  private static Object call(String method, SplittableRandom r) {
    switch (method) {
      case "nativeAddEntry": return NativeCore.nativeAddEntry(text(r), text(r), bytes(r));
      case "nativeCoreVersion": return NativeCore.nativeCoreVersion();
      case "nativeCreateVault": return NativeCore.nativeCreateVault(bytes(r), text(r));
      case "nativeDeleteEntry": return NativeCore.nativeDeleteEntry(text(r));
      case "nativeExportDek": return NativeCore.nativeExportDek();
      case "nativeGenerateRecoveryKey": return NativeCore.nativeGenerateRecoveryKey();
      case "nativeIsUnlocked": return NativeCore.nativeIsUnlocked();
      case "nativeLock": NativeCore.nativeLock(); return "";
      case "nativeOpenWithDek": {
        // Often the right key, so that the vault is open for the entry methods again.
        final int pick = r.nextInt(3);
        return NativeCore.nativeOpenWithDek(pick < 2 ? dek : bytes(r), pick == 0 ? file : bytes(r));
      }
      case "nativeQrMatrix": return NativeCore.nativeQrMatrix(text(r));
      case "nativeRevealWord": return NativeCore.nativeRevealWord(text(r), position(r));
      case "nativeSecurityInfo": return NativeCore.nativeSecurityInfo(bytes(r));
      case "nativeSummary": return NativeCore.nativeSummary();
      case "nativeUnlockVault": return NativeCore.nativeUnlockVault(bytes(r), text(r), bytes(r));
      case "nativeValidateMnemonic": return NativeCore.nativeValidateMnemonic(bytes(r));
      case "nativeVaultId": return NativeCore.nativeVaultId(bytes(r));
      default: throw new AssertionError(method);
    }
  }

  /** The same method through the typed API, with arguments drawn the same way. */
  private static Object callTyped(String method, SplittableRandom r) throws CoreException {
    switch (method) {
      case "nativeAddEntry":
        return CORE.addEntry(text(r), text(r), bytes(r));
      case "nativeCoreVersion":
        return CORE.version();
      case "nativeCreateVault":
        return CORE.createVault(bytes(r), text(r));
      case "nativeDeleteEntry":
        return CORE.deleteEntry(text(r));
      case "nativeExportDek":
        return CORE.exportDeviceKey();
      case "nativeGenerateRecoveryKey":
        return CORE.newRecoveryKey();
      case "nativeIsUnlocked":
        return CORE.isUnlocked();
      case "nativeLock":
        CORE.lock();
        return "";
      case "nativeOpenWithDek": {
        final int pick = r.nextInt(3);
        return CORE.openWithDeviceKey(
            DeviceKey.of(pick < 2 ? dek : bytes(r)), pick == 0 ? file : bytes(r));
      }
      case "nativeQrMatrix":
        return CORE.qrMatrix(text(r));
      case "nativeRevealWord":
        return CORE.revealWord(text(r), position(r));
      case "nativeSecurityInfo":
        return CORE.securityInfo(bytes(r));
      case "nativeSummary":
        return CORE.summary();
      case "nativeUnlockVault":
        return CORE.unlock(bytes(r), text(r), bytes(r));
      case "nativeValidateMnemonic":
        return CORE.validateMnemonic(bytes(r));
      case "nativeVaultId":
        return CORE.vaultId(bytes(r));
      default: throw new AssertionError(method);
    }
  }

  /** What a call of the typed API that did not throw must have returned. */
  private static void checkTypedResult(String method, Object result) {
    assertTrue(result != null, method + " returned null without an exception");
    switch (method) {
      case "nativeAddEntry", "nativeDeleteEntry" ->
          assertTrue(FILE_SIZES.contains(((byte[]) result).length), method);
      case "nativeCoreVersion" -> assertEquals("0.2.0", result);
      case "nativeCreateVault", "nativeUnlockVault" -> throw new AssertionError(method + " succeeded");
      case "nativeExportDek" -> {
        try (DeviceKey key = (DeviceKey) result) {
          assertArrayEquals(dek, key.copyBytes());
        }
      }
      case "nativeGenerateRecoveryKey" -> assertEquals(77, ((String) result).length());
      case "nativeOpenWithDek", "nativeSummary" -> {
        for (xyz.veridune.tindlebox.core.api.VaultEntry entry
            : ((xyz.veridune.tindlebox.core.api.VaultSummary) result).getEntries()) {
          assertTrue(Set.of(12, 15, 18, 21, 24).contains(entry.getWordCount()), entry.toString());
        }
      }
      case "nativeQrMatrix" -> assertEquals(0, (((QrMatrix) result).getSize() - 17) % 4);
      case "nativeRevealWord" -> {
        try (RevealedWord word = (RevealedWord) result) {
          final String text = new String(word.copyUtf8(), UTF_8);
          assertTrue(!text.isEmpty() && !text.contains(" "), text);
        }
      }
      case "nativeSecurityInfo" ->
          assertEquals("XChaCha20-Poly1305", ((SecurityInfo) result).getCipher());
      case "nativeValidateMnemonic" -> {
        final MnemonicValidation verdict = (MnemonicValidation) result;
        assertTrue(verdict.isValid() ? verdict.getMessage().equals(VALID_PHRASE_MESSAGE)
            : MNEMONIC.contains(verdict.getMessage()) && verdict.getLanguage().isEmpty(),
            verdict.toString());
      }
      case "nativeVaultId" -> assertEquals(32, ((VaultId) result).getHex().length());
      default -> { }
    }
  }

  /** What a call that did not throw must have returned. */
  private static void checkResult(String method, Object result) {
    assertTrue(result != null, method + " returned null without an exception");
    switch (method) {
      case "nativeAddEntry", "nativeDeleteEntry" ->
          assertTrue(FILE_SIZES.contains(((byte[]) result).length), method);
      case "nativeCoreVersion" -> assertEquals("0.2.0", result);
      case "nativeCreateVault", "nativeUnlockVault" -> throw new AssertionError(method + " succeeded");
      case "nativeExportDek" -> assertArrayEquals(dek, (byte[]) result);
      case "nativeGenerateRecoveryKey" -> assertTrue(((String) result).matches(
          "TBRK(-[A-Z2-7]{4}){12}-[A-Z2-7]{3}[AQ]-[A-Z2-7]{6}[AIQY]"), (String) result);
      case "nativeOpenWithDek", "nativeSummary" -> VaultSummary.parse((String) result);
      case "nativeQrMatrix" -> assertTrue(ConcurrencyTest.isQrMatrix((String) result));
      case "nativeRevealWord" -> {
        final String word = new String((byte[]) result, UTF_8);
        assertTrue(!word.isEmpty() && !word.contains(" "), word);
      }
      case "nativeSecurityInfo" ->
          assertEquals(8, Json.object((String) result).size(), (String) result);
      case "nativeValidateMnemonic" -> {
        final Map<String, Object> verdict = Json.object((String) result);
        assertEquals(List.of("valid", "word_count", "language", "message"),
            List.copyOf(verdict.keySet()));
        final boolean valid = (Boolean) verdict.get("valid");
        assertTrue(valid ? verdict.get("message").equals(VALID_PHRASE_MESSAGE)
            : MNEMONIC.contains(verdict.get("message")) && verdict.get("language").equals(""),
            (String) result);
      }
      case "nativeVaultId" -> assertTrue(((String) result).matches("[0-9a-f]{32}"));
      default -> { }
    }
  }

  @Test
  void garbageInOnlyTheLibrarysMessagesOut() throws InterruptedException {
    final List<String> methods = List.copyOf(new TreeMap<>(ALLOWED).keySet());
    final Map<String, LongAdder> outcomes = new ConcurrentHashMap<>();
    final ConcurrentLinkedQueue<Throwable> failures = new ConcurrentLinkedQueue<>();
    final LongAdder calls = new LongAdder();
    final long started = System.nanoTime();
    final long deadline = started + RUN_NANOS;
    final List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < THREADS; ++t) {
      final SplittableRandom random = new SplittableRandom(0x6a72 + t);
      threads.add(new Thread(() -> {
        for (int i = 0; i < CALLS_PER_THREAD && System.nanoTime() < deadline
                        && failures.isEmpty(); ++i) {
          final String method = methods.get(random.nextInt(methods.size()));
          final boolean typed = random.nextInt(3) == 0;
          final Supplier<String> where =
              () -> (typed ? "typed " : "") + method + " (call " + calls.sum() + ")";
          try {
            final Object result;
            try {
              result = typed ? callTyped(method, random) : call(method, random);
            } catch (IllegalStateException | CoreException e) {
              if (typed) {
                assertTrue(e instanceof CoreException, where.get() + ": " + e);
                assertEquals(CoreErrorKind.fromMessage(e.getMessage()),
                    ((CoreException) e).getKind(), where.get());
              }
              assertTrue(Messages.ALL.contains(e.getMessage()), where.get() + ": " + e.getMessage());
              assertTrue(ALLOWED.get(method).contains(e.getMessage()),
                  where.get() + " may not say: " + e.getMessage());
              outcomes.computeIfAbsent(e.getMessage(), m -> new LongAdder()).increment();
              continue;
            } catch (NullPointerException | IllegalArgumentException e) {
              // The typed API's caller mistakes: a null argument, a word position, a QR text or a
              // device key's length out of range; never from NativeCore.
              assertTrue(typed, where.get() + ": " + e);
              outcomes
                  .computeIfAbsent("typed " + e.getClass().getSimpleName(), m -> new LongAdder())
                  .increment();
              continue;
            } finally {
              calls.increment();
            }
            if (typed) {
              checkTypedResult(method, result);
            } else {
              checkResult(method, result);
            }
            outcomes.computeIfAbsent("returned", m -> new LongAdder()).increment();
          } catch (Throwable failure) {
            failures.add(new AssertionError(where.get(), failure));
          }
        }
      }));
    }
    threads.forEach(Thread::start);
    for (Thread thread : threads) thread.join();
    if (!failures.isEmpty()) throw (AssertionError) failures.peek();

    final StringBuilder report = new StringBuilder();
    new TreeMap<>(outcomes).forEach((m, n) -> report.append("\n  ").append(n.sum()).append(" × ").append(m));
    System.out.printf("garbage: %d calls by %d threads in %.2f s:%s%n", calls.sum(), THREADS,
        (System.nanoTime() - started) / 1e9, report);

    // The library still works, on the vault as it was.
    assertEquals(summary, NativeCore.nativeOpenWithDek(dek, file));
    assertArrayEquals(Phrases.ENGLISH_ZERO.words().get(11), NativeCore.nativeRevealWord(ids.get(0), 11));
  }
}
