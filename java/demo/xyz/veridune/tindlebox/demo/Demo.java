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

  public static void main(String[] args) throws IOException {
    out.println("tindlebox core " + Tindlebox.version()
        + " - demo run; every secret printed here is a demo value");

    step("1", "Generate a recovery key (demo key, shown once to the user)");
    final String recoveryKey = Tindlebox.newRecoveryKey();
    out.println("   " + recoveryKey);
    out.print(TerminalQr.render(Tindlebox.qrMatrix(recoveryKey)));

    step("2", "Create a vault (Argon2id, 128 MiB, 4 passes, 2 lanes)");
    final byte[] password = "demo-Passwort: Korrekt Pferd Batterie".getBytes(UTF_8);
    out.println("   master password (demo): " + new String(password, UTF_8));
    long started = System.nanoTime();
    byte[] file = Tindlebox.createVault(password, recoveryKey);
    out.printf("   created in %d ms, unlocked: %b%n", millisSince(started), Tindlebox.isUnlocked());

    final Path folder = Files.createTempDirectory("tindlebox-demo-");
    final Path vaultPath = folder.resolve("vault.tbx");
    try {
      out.println("   vault file: " + vaultPath);
      store(vaultPath, file);
      out.println("   vault id:  " + Tindlebox.vaultId(file));
      out.println("   security:  " + Tindlebox.securityInfo(file));
      out.println("   summary:   " + Tindlebox.summary());

      step("3", "Validate phrases before storing them");
      final String broken = ENGLISH.replace("about", "abandon");
      for (String phrase : new String[] {ENGLISH, broken}) {
        out.println("   \"" + shorten(phrase) + "\"");
        out.println("     -> " + Tindlebox.validateMnemonic(phrase.getBytes(UTF_8)));
      }

      step("4", "Add entries (each add returns the whole re-sealed file)");
      out.println("   \"Alltagswallet\", bitcoin, English test phrase");
      file = Tindlebox.addEntry("Alltagswallet", "bitcoin", ENGLISH.getBytes(UTF_8));
      store(vaultPath, file);
      out.println("   \"  Sparschwein  \", ethereum, Japanese test phrase with ideographic spaces");
      file = Tindlebox.addEntry("  Sparschwein  ", "ethereum", JAPANESE.getBytes(UTF_8));
      store(vaultPath, file);
      final VaultSummary summary = Tindlebox.summary();
      for (VaultEntry entry : summary.entries()) {
        out.println("   " + entry.id() + "  \"" + entry.name() + "\"  " + entry.chainId() + ", "
            + entry.wordCount() + " words, " + entry.language());
      }
      final VaultEntry english = summary.entries().get(0);
      final VaultEntry japanese = summary.entries().get(1);

      step("5", "Lock");
      Tindlebox.lock();
      out.println("   unlocked: " + Tindlebox.isUnlocked());
      try {
        Tindlebox.summary();
      } catch (CoreException e) {
        out.println("   summary now fails: " + e.kind() + ", \"" + e.getMessage() + "\"");
      }

      step("6", "Unlock the stored file with master password and recovery key");
      // Users retype the key as they like: case and dashes do not matter.
      final String typedKey = recoveryKey.toLowerCase(java.util.Locale.ROOT).replace("-", "");
      out.println("   recovery key as typed: " + typedKey);
      started = System.nanoTime();
      final VaultSummary unlocked =
          Tindlebox.unlock(password, typedKey, Files.readAllBytes(vaultPath));
      out.printf("   unlocked in %d ms: %d entries%n", millisSince(started),
          unlocked.entries().size());
      try {
        Tindlebox.unlock(
            "demo-falsches Passwort".getBytes(UTF_8), recoveryKey, Files.readAllBytes(vaultPath));
      } catch (CoreException e) {
        // The kind, not the text, decides what the app does next.
        out.println("   a wrong password fails: " + e.kind() + ", \"" + e.getMessage()
            + "\"; ask again: " + (e.kind() == CoreErrorKind.WRONG_CREDENTIALS)
            + "; still unlocked: " + Tindlebox.isUnlocked());
      }

      step("7", "Export the device key, lock, reopen with it (no password, no Argon2id)");
      try (DeviceKey deviceKey = Tindlebox.exportDeviceKey()) {
        out.println("   device key (demo, " + deviceKey.bytes().length + " bytes): "
            + HexFormat.of().formatHex(deviceKey.bytes()));
        Tindlebox.lock();
        started = System.nanoTime();
        final VaultSummary reopened =
            Tindlebox.openWithDeviceKey(deviceKey, Files.readAllBytes(vaultPath));
        out.printf("   reopened in %d ms, same summary: %b%n", millisSince(started),
            reopened.equals(unlocked));
      }
      out.println("   (the key's array is overwritten with zeros when its holder closes)");

      step("8", "Reveal the stored words one at a time");
      reveal(english);
      reveal(japanese);

      step("9", "Delete \"Alltagswallet\" by its id");
      file = Tindlebox.deleteEntry(english.id());
      store(vaultPath, file);
      out.println("   summary: " + Tindlebox.summary());

      step("10", "Lock");
      Tindlebox.lock();
      out.println("   unlocked: " + Tindlebox.isUnlocked());
    } finally {
      Tindlebox.lock();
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

  private static void reveal(VaultEntry entry) {
    final StringBuilder line = new StringBuilder("   " + entry.name() + " (position:word):");
    for (int position = 0; position < entry.wordCount(); ++position) {
      // Each word in a holder that overwrites it when the block ends.
      try (RevealedWord word = Tindlebox.revealWord(entry.id(), position)) {
        final char[] chars = word.toChars();
        line.append(' ').append(position).append(':').append(chars);
        Arrays.fill(chars, '\0');
      }
    }
    try {
      Tindlebox.revealWord(entry.id(), entry.wordCount()).close();
    } catch (CoreException e) {
      // Past the last word: the library says so instead of returning anything.
      line.append("\n     position ").append(entry.wordCount()).append(": ").append(e.kind())
          .append(", \"").append(e.getMessage()).append('"');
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
