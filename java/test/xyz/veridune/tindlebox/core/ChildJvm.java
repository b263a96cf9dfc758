package xyz.veridune.tindlebox.core;

import java.io.File;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** What a test needs to run a program of the suite in a JVM of its own. */
public final class ChildJvm {
  private ChildJvm() {}

  /** The class path that holds these classes: their class folders or jars, in this order. */
  public static String classPath(Class<?>... classes) throws URISyntaxException {
    final List<String> entries = new ArrayList<>();
    for (Class<?> c : classes) {
      final String entry =
          Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
      if (!entries.contains(entry)) entries.add(entry);
    }
    return String.join(File.pathSeparator, entries);
  }

  /** The java launcher of the running JVM. */
  public static String java() {
    return Path.of(System.getProperty("java.home"), "bin", "java").toString();
  }
}
