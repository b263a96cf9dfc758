package com.example.wallet;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import xyz.veridune.tindlebox.core.NativeCore;
import xyz.veridune.tindlebox.core.api.RevealedWord;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;
import xyz.veridune.tindlebox.core.api.VaultEntry;

/**
 * An app's JVM unit test against the desktop jar alone, as Gradle runs one with the jar as its
 * testImplementation: no library path, no native file beside it. The jar must find its library
 * for this machine, and say which platform it has none for.
 */
class CoreInUnitTest {
  private static final String PHRASE =
      "legal winner thank year wave sausage worth useful legal winner thank yellow";

  @Test
  void theRealCoreCreatesAddsRevealsAndLocks() throws Exception {
    final Tindlebox core = TindleboxFactory.get();
    final String recoveryKey = core.newRecoveryKey();
    core.createVault("Passwort im Unit-Test".getBytes(UTF_8), recoveryKey);
    core.addEntry("Sparbuch", "bitcoin", PHRASE.getBytes(UTF_8));
    final VaultEntry entry = core.summary().getEntries().get(0);
    assertEquals("Sparbuch", entry.getName());
    assertEquals(12, entry.getWordCount());
    try (RevealedWord word = core.revealWord(entry.getId(), 11)) {
      assertArrayEquals("yellow".getBytes(UTF_8), word.copyUtf8());
    }
    core.lock();
    assertFalse(core.isUnlocked());
  }

  @Test
  void theCopiedLibraryLeavesNothingInTheTemporaryFolder() {
    // The runner gives this JVM a temporary folder of its own: the loaded copy is deleted again.
    TindleboxFactory.get();
    final File[] left = new File(System.getProperty("java.io.tmpdir"))
                            .listFiles((dir, name) -> name.startsWith("tindlebox-core-"));
    assertEquals(0, left.length, String.join(", ", Stream.of(left).map(File::getName).toList()));
  }

  /** A JVM on this jar alone, with the given system properties, running LoadProbe. */
  private static String probe(String... properties) throws IOException, InterruptedException {
    final List<String> command = new ArrayList<>();
    command.add(Path.of(System.getProperty("java.home"), "bin", "java").toString());
    command.addAll(List.of(properties));
    // The JUnit console loads the test from its own class path, which the runner passes on.
    command.addAll(
        List.of("-cp", System.getProperty("test.class.path"), LoadProbe.class.getName()));
    final Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
    final String output = new String(child.getInputStream().readAllBytes(), UTF_8);
    assertTrue(child.waitFor(60, TimeUnit.SECONDS), output);
    return output.strip();
  }

  @Test
  void aPlatformWithoutALibraryIsNamedAndTheOverrideIsOffered() throws Exception {
    final String output = probe("-Dos.arch=riscv64");
    assertTrue(output.startsWith("UnsatisfiedLinkError: "), output);
    assertTrue(output.contains("no library for linux-riscv64"), output);
    assertTrue(output.contains("linux-x86_64, linux-aarch64"), output);
    assertTrue(output.contains("-D" + NativeCore.LIBRARY_PROPERTY + "="), output);
  }

  @Test
  void aLibraryOfOnesOwnIsLoadedByTheSystemProperty(@TempDir Path folder) throws Exception {
    final String missing = folder.resolve("nowhere.so").toString();
    final String refused = probe("-D" + NativeCore.LIBRARY_PROPERTY + "=" + missing);
    assertTrue(refused.startsWith("UnsatisfiedLinkError: ") && refused.contains(missing), refused);

    // The jar's own library for this machine, copied out by the test as a user's build would be.
    final Path own = folder.resolve("libtindlebox_core.so");
    final String arch = System.getProperty("os.arch").replace("amd64", "x86_64");
    try (InputStream in = NativeCore.class.getResourceAsStream(
             "/xyz/veridune/tindlebox/core/native/linux-" + arch + "/libtindlebox_core.so")) {
      Files.copy(in, own);
    }
    // Even on a platform the jar holds nothing for, and by NativeCore's first use.
    assertEquals("NativeCore 0.2.0",
        probe(
            "-Dos.arch=riscv64", "-D" + NativeCore.LIBRARY_PROPERTY + "=" + own, "-Dprobe=native"));
  }
}
