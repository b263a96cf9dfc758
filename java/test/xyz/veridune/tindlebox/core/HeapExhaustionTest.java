package xyz.veridune.tindlebox.core;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * An add and a delete whose file array cannot be made because the heap is full, for real: a JVM
 * of its own with a 32 MiB heap runs {@link HeapExhaustionChild}.
 */
class HeapExhaustionTest {
  @Test
  void aChangeWhoseFileCannotBeMadeIsUndone() throws Exception {
    final String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
    final String classes = ChildJvm.classPath(HeapExhaustionChild.class, NativeCore.class);
    final Process child =
        new ProcessBuilder(java, "-Xmx32m", "-XX:+UseSerialGC", "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("java.library.path"), "-cp", classes,
                HeapExhaustionChild.class.getName())
            .redirectErrorStream(true)
            .start();
    final String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertTrue(child.waitFor(120, TimeUnit.SECONDS), output);
    assertEquals(0, child.exitValue(), output);
    assertTrue(output.contains("add threw: ") && output.contains("delete threw: "), output);
    assertFalse(output.contains("WARNING in native method"), output);
    assertFalse(output.contains("FATAL ERROR in native method"), output);
  }
}
