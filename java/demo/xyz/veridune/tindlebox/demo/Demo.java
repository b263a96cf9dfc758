package xyz.veridune.tindlebox.demo;

import static java.nio.charset.StandardCharsets.UTF_8;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HexFormat;
import xyz.veridune.tindlebox.core.CoreErrorKind;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.DeviceKey;
import xyz.veridune.tindlebox.core.api.RevealedWord;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;
import xyz.veridune.tindlebox.core.api.VaultEntry;
import xyz.veridune.tindlebox.core.api.VaultSummary;

/**
 * A walk along the typical road through the typed API of the native core, printed step by step:
 * recovery key, vault creation, validation, entries, lock, unlock, device key, word reveal,
 * deletion.
 *
 * <p>The master password, recovery key and device key are printed because this is a demo; an
 * application shows the recovery key once and never prints the others. The vault file lives in a
 * temporary folder that is removed at the end.
 */
public final class Demo {
  private static final Tindlebox CORE = TindleboxFactory.get();
  /** The first English BIP39 test vector (all-zero entropy); public, so never a real wallet. */
  private static final String ENGLISH =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
  /** The first Japanese BIP39 test vector, with ideographic spaces as Japanese users type it. */
  private static final String JAPANESE = String.join("\u3000",
      "あいこくしん", "あいこくしん", "あいこくしん", "あいこくしん", "あいこくしん", "あいこくしん",
      "あいこくしん", "あいこくしん", "あいこくしん", "あいこくしん", "あいこくしん", "あおぞら");

  private static final PrintStream out =
      new PrintStream(new FileOutputStream(FileDescriptor.out), true, UTF_8);

  private Demo() {}

  public static void main(String[] args) throws IOException, CoreException {
    out.println("tindlebox core " + CORE.version()
        + " - demo run; every secret printed here is a demo value");

    step("1", "Generate a recovery key (demo key, shown once to the user)");
    final String recoveryKey = CORE.newRecoveryKey();
    out.println("   " + recoveryKey);
    out.print(TerminalQr.render(CORE.qrMatrix(recoveryKey)));

    step("2", "Create a vault (Argon2id, 128 MiB, 4 passes, 2 lanes)");
    final Path folder = Files.createTempDirectory("tindlebox-demo-");
    final Path vaultPath = folder.resolve("vault.tbx");
    // From here on the password is overwritten on every way out, a failed create included.
    final byte[] password = "demo-Passwort: Korrekt Pferd Batterie".getBytes(UTF_8);
    try {
      out.println("   master password (demo): " + new String(password, UTF_8));
      long started = System.nanoTime();
      byte[] file = CORE.createVault(password, recoveryKey);
      out.printf("   created in %d ms, unlocked: %b%n", millisSince(started), CORE.isUnlocked());

      out.println("   vault file: " + vaultPath);
      store(vaultPath, file);
      out.println("   vault id:  " + CORE.vaultId(file));
      out.println("   security:  " + CORE.securityInfo(file));
      out.println("   summary:   " + CORE.summary());

      step("3", "Validate phrases before storing them");
      final String broken = ENGLISH.replace("about", "abandon");
      for (String phrase : new String[] {ENGLISH, broken}) {
        out.println("   \"" + shorten(phrase) + "\"");
        out.println("     -> " + CORE.validateMnemonic(phrase.getBytes(UTF_8)));
      }

      step("4", "Add entries (each add returns the whole re-sealed file)");
      out.println("   \"Alltagswallet\", bitcoin, English test phrase");
      file = CORE.addEntry("Alltagswallet", "bitcoin", ENGLISH.getBytes(UTF_8));
      store(vaultPath, file);
      out.println("   \"  Sparschwein  \", ethereum, Japanese test phrase with ideographic spaces");
      file = CORE.addEntry("  Sparschwein  ", "ethereum", JAPANESE.getBytes(UTF_8));
      store(vaultPath, file);
      final VaultSummary summary = CORE.summary();
      for (VaultEntry entry : summary.getEntries()) {
        out.println("   " + entry.getId() + "  \"" + entry.getName() + "\"  " + entry.getChainId()
            + ", " + entry.getWordCount() + " words, " + entry.getLanguage());
      }
      final VaultEntry english = summary.getEntries().get(0);
      final VaultEntry japanese = summary.getEntries().get(1);

      step("5", "Lock");
      CORE.lock();
      out.println("   unlocked: " + CORE.isUnlocked());
      try {
        CORE.summary();
      } catch (CoreException e) {
        out.println("   summary now fails: " + e.getKind() + ", \"" + e.getMessage() + "\"");
      }

      step("6", "Unlock the stored file with master password and recovery key");
      // Users retype the key as they like: case and dashes do not matter.
      final String typedKey = recoveryKey.toLowerCase(java.util.Locale.ROOT).replace("-", "");
      out.println("   recovery key as typed: " + typedKey);
      started = System.nanoTime();
      final VaultSummary unlocked = CORE.unlock(password, typedKey, Files.readAllBytes(vaultPath));
      out.printf(
          "   unlocked in %d ms: %d entries%n", millisSince(started), unlocked.getEntries().size());
      try {
        CORE.unlock(
            "demo-falsches Passwort".getBytes(UTF_8), recoveryKey, Files.readAllBytes(vaultPath));
      } catch (CoreException e) {
        // The kind, not the text, decides what the app does next.
        out.println("   a wrong password fails: " + e.getKind() + ", \"" + e.getMessage()
            + "\"; ask again: " + (e.getKind() == CoreErrorKind.WRONG_CREDENTIALS)
            + "; still unlocked: " + CORE.isUnlocked());
      }

      step("7", "Export the device key, lock, reopen with it (no password, no Argon2id)");
      try (DeviceKey deviceKey = CORE.exportDeviceKey()) {
        // A copy, as the app would store it in its key storage, and then overwrite.
        final byte[] stored = deviceKey.copyBytes();
        out.println("   device key (demo, " + stored.length
            + " bytes): " + HexFormat.of().formatHex(stored));
        Arrays.fill(stored, (byte) 0);
        CORE.lock();
        started = System.nanoTime();
        final VaultSummary reopened =
            CORE.openWithDeviceKey(deviceKey, Files.readAllBytes(vaultPath));
        out.printf("   reopened in %d ms, same summary: %b%n", millisSince(started),
            reopened.equals(unlocked));
      }
      out.println("   (the key's array is overwritten with zeros when its holder closes)");

      step("8", "Reveal the stored words one at a time");
      reveal(english);
      reveal(japanese);

      step("9", "Delete \"Alltagswallet\" by its id");
      file = CORE.deleteEntry(english.getId());
      store(vaultPath, file);
      out.println("   summary: " + CORE.summary());

      step("10", "Lock");
      CORE.lock();
      out.println("   unlocked: " + CORE.isUnlocked());
    } finally {
      CORE.lock();
      Arrays.fill(password, (byte) 0);
      Files.deleteIfExists(vaultPath);
      Files.deleteIfExists(folder);
    }
  }

  private static void step(String number, String title) {
    out.println();
    out.println(number + ". " + title);
  }

  /** Stores a returned vault file as the application would: it replaces the previous one. */
  private static void store(Path path, byte[] file) throws IOException {
    Files.write(path, file);
    out.println("   stored the returned file: " + file.length + " bytes");
  }

  private static void reveal(VaultEntry entry) throws CoreException {
    final StringBuilder line = new StringBuilder("   " + entry.getName() + " (position:word):");
    for (int position = 0; position < entry.getWordCount(); ++position) {
      // Each word in a holder that overwrites it when the block ends.
      try (RevealedWord word = CORE.revealWord(entry.getId(), position)) {
        final char[] chars = word.toChars();
        line.append(' ').append(position).append(':').append(chars);
        Arrays.fill(chars, '\0');
      }
    }
    try {
      CORE.revealWord(entry.getId(), entry.getWordCount()).close();
    } catch (IllegalArgumentException e) {
      // Past the last word: the caller's mistake, refused instead of returning anything.
      line.append("\n     position ")
          .append(entry.getWordCount())
          .append(": ")
          .append(e.getClass().getSimpleName())
          .append(", \"")
          .append(e.getMessage())
          .append('"');
    }
    out.println(line);
  }

  private static String shorten(String phrase) {
    return phrase.replace("abandon abandon abandon abandon abandon abandon abandon abandon abandon",
        "abandon (x9)");
  }

  private static long millisSince(long started) {
    return (System.nanoTime() - started) / 1_000_000;
  }
}
