package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * Vault files cross between the desktop command line and the app's road through the JVM: a
 * vault the command line creates and fills unlocks through {@link NativeCore} with the same
 * password and recovery key and gives back the same words, and a vault created through {@link
 * NativeCore} opens in the command line, with password and recovery key and with the exported
 * device key. Run as {@code CliInterop PATH_OF_TINDLEBOX}; any failure ends it with status 1.
 */
public final class CliInterop {
  private static final String PASSWORD = "korrekt pferd batterie";
  private static final String ENGLISH =
      "legal winner thank year wave sausage worth useful legal winner thank yellow";
  private static final String SPANISH =
      "ábaco ábaco ábaco ábaco ábaco ábaco ábaco ábaco ábaco ábaco ábaco abierto";

  private static String cli;
  private static Path dir;

  private CliInterop() {}

  private record Run(int status, String out, String err) {}

  public static void main(String[] args) throws Exception {
    cli = args[0];
    dir = Files.createTempDirectory("tb_cli_interop");
    try {
      fromCommandLineToJvm();
      fromJvmToCommandLine();
      System.out.println("CliInterop: both directions ok");
    } catch (AssertionError e) {
      System.out.println("CliInterop: " + e.getMessage());
      System.exit(1);
    } finally {
      try (Stream<Path> files = Files.walk(dir)) {
        files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
      }
    }
  }

  private static void fromCommandLineToJvm() throws IOException, InterruptedException {
    final Run key = run("", "key", "new", "--no-qr");
    check(key.status == 0, "key new failed: " + key.err);
    final String recoveryKey = key.out.lines().findFirst().orElseThrow();
    final Path password = write("pw.txt", PASSWORD + "\n");
    final Path keyFile = write("key.txt", recoveryKey + "\n");
    final Path vault = dir.resolve("from-cli.tbx");
    final Run created = run("", "create", vault.toString(), "--password-file", password.toString(),
        "--recovery-key-file", keyFile.toString());
    check(created.status == 0, "create failed: " + created.err);
    final Run added = run(ENGLISH + "\n", "add", vault.toString(), "--name", "Vom Desktop",
        "--chain", "bitcoin", "--password-file", password.toString(), "--recovery-key-file",
        keyFile.toString());
    check(added.status == 0, "add failed: " + added.err);

    final byte[] file = Files.readAllBytes(vault);
    final String summary =
        NativeCore.nativeUnlockVault(PASSWORD.getBytes(UTF_8), recoveryKey, file);
    final String id = idOf(summary, "Vom Desktop");
    check(summary.contains("\"chain_id\":\"bitcoin\",\"word_count\":12,\"language\":\"English\""),
        summary);
    final String[] words = ENGLISH.split(" ");
    for (int i = 0; i < words.length; ++i) {
      final String word = new String(NativeCore.nativeRevealWord(id, i), UTF_8);
      check(word.equals(words[i]), "word " + i + ": " + word);
    }
    check(NativeCore.nativeVaultId(file).equals(idsIn(created.out).get(0)), created.out);
    NativeCore.nativeLock();
  }

  private static void fromJvmToCommandLine() throws IOException, InterruptedException {
    final String recoveryKey = NativeCore.nativeGenerateRecoveryKey();
    NativeCore.nativeCreateVault(PASSWORD.getBytes(UTF_8), recoveryKey);
    final byte[] file =
        NativeCore.nativeAddEntry("Vom Telefon", "ethereum", SPANISH.getBytes(UTF_8));
    final byte[] dek = NativeCore.nativeExportDek();
    NativeCore.nativeLock();
    final Path vault = dir.resolve("from-jvm.tbx");
    Files.write(vault, file);
    final Path password = write("pw2.txt", PASSWORD + "\n");
    final Path keyFile = write("key2.txt", recoveryKey + "\n");
    final Path dekFile = dir.resolve("device.key");
    Files.write(dekFile, dek);

    final Run listed = run("", "list", vault.toString(), "--long", "--password-file",
        password.toString(), "--recovery-key-file", keyFile.toString());
    check(listed.status == 0, "list failed: " + listed.err);
    check(listed.out.contains("Vom Telefon") && listed.out.contains("ethereum")
        && listed.out.contains("Spanisch"), listed.out);
    final List<String> ids = idsIn(listed.out);
    check(ids.size() == 1, listed.out);

    final Run byDeviceKey = run("", "list", vault.toString(), "--long", "--device-key-file",
        dekFile.toString());
    check(byDeviceKey.status == 0 && byDeviceKey.out.equals(listed.out), byDeviceKey.err);

    // The stored words are NFKD: "á" comes back as "a" and a combining acute accent.
    final String[] words = java.text.Normalizer.normalize(SPANISH, java.text.Normalizer.Form.NFKD)
        .split(" ");
    for (int i = 0; i < words.length; ++i) {
      final Run word = run("", "reveal", vault.toString(), ids.get(0).substring(0, 6), "--word",
          Integer.toString(i + 1), "--device-key-file", dekFile.toString());
      check(word.status == 0 && word.out.equals(words[i] + "\n"), "word " + i + ": " + word.out
          + word.err);
    }
  }

  private static Run run(String input, String... args) throws IOException, InterruptedException {
    final List<String> command = new ArrayList<>();
    command.add(cli);
    command.addAll(Arrays.asList(args));
    final Path out = Files.createTempFile(dir, "out", ".txt");
    final Path err = Files.createTempFile(dir, "err", ".txt");
    final Process process = new ProcessBuilder(command)
        .redirectOutput(out.toFile())
        .redirectError(err.toFile())
        .start();
    process.getOutputStream().write(input.getBytes(UTF_8));
    process.getOutputStream().close();
    final int status = process.waitFor();
    return new Run(status, Files.readString(out, UTF_8), Files.readString(err, UTF_8));
  }

  private static Path write(String name, String content) throws IOException {
    return Files.writeString(dir.resolve(name), content, UTF_8);
  }

  private static String idOf(String summary, String name) {
    final Matcher m =
        Pattern.compile("\\{\"id\":\"([0-9a-f]{32})\",\"name\":\"" + Pattern.quote(name) + "\"")
            .matcher(summary);
    check(m.find(), summary);
    return m.group(1);
  }

  private static List<String> idsIn(String text) {
    final List<String> ids = new ArrayList<>();
    final Matcher m = Pattern.compile("\\b[0-9a-f]{32}\\b").matcher(text);
    while (m.find()) ids.add(m.group());
    return ids;
  }

  private static void check(boolean condition, String message) {
    if (!condition) throw new AssertionError(message);
  }
}
