package xyz.veridune.tindlebox.core;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/**
 * The suite's tables of methods against the native methods NativeCore declares, found by
 * reflection: a method added to NativeCore without its row in a table fails here, and so does one
 * the concurrency test's run of every method leaves out. The messages the garbage test allows must
 * be among the kinds docs/jni-contract.md lists for the method (that table is itself checked
 * against the library's one list, native/method_errors.h).
 */
class ContractTest {
  private static Set<String> nativeMethods(boolean onlyWithParameters) {
    return Arrays.stream(NativeCore.class.getDeclaredMethods())
        .filter(m -> Modifier.isNative(m.getModifiers()))
        .filter(m -> !onlyWithParameters || m.getParameterCount() > 0)
        .map(Method::getName)
        .collect(Collectors.toCollection(TreeSet::new));
  }

  /** INVALID_RECOVERY_KEY as the contract document writes it: InvalidRecoveryKey. */
  private static String documentedName(CoreErrorKind kind) {
    final StringBuilder name = new StringBuilder();
    for (String word : kind.name().split("_")) {
      name.append(word.charAt(0)).append(word.substring(1).toLowerCase(java.util.Locale.ROOT));
    }
    return name.toString();
  }

  private static Path sourceTree() {
    final String source = System.getenv("TB_SOURCE_DIR");
    assertNotNull(source, "TB_SOURCE_DIR (set by CTest) names the source tree");
    return Path.of(source);
  }

  /** The Errors column of docs/jni-contract.md's table of native methods, by method. */
  private static Map<String, Set<String>> documentedErrors() throws IOException {
    final Pattern row = Pattern.compile("^\\| `(native\\w+)` \\|.*\\| ([^|]+) \\|$");
    final Map<String, Set<String>> errors = new HashMap<>();
    for (String line : Files.readAllLines(sourceTree().resolve("docs/jni-contract.md"), UTF_8)) {
      final Matcher m = row.matcher(line);
      if (m.matches()) {
        errors.put(m.group(1), m.group(2).equals("never throws") ? Set.of()
            : Arrays.stream(m.group(2).split(",")).map(String::trim).collect(Collectors.toSet()));
      }
    }
    return errors;
  }

  @Test
  void theGarbageTestCallsEveryNativeMethod() {
    assertEquals(nativeMethods(false), new TreeSet<>(GarbageTest.ALLOWED.keySet()));
  }

  @Test
  void everyMethodWithArgumentsIsCalledWithNulls() {
    final Set<String> called = ArgumentsTest.nullArguments()
        .map(arguments -> (String) arguments.get()[0])
        .collect(Collectors.toCollection(TreeSet::new));
    assertEquals(nativeMethods(true), called);
  }

  @Test
  void theConcurrencyTestsRunOfEveryMethodCallsEachOne() throws IOException {
    final String source = Files.readString(
        sourceTree().resolve("java/test/xyz/veridune/tindlebox/core/ConcurrencyTest.java"), UTF_8);
    final int from = source.indexOf("// (b) Sixteen threads, every method");
    assertTrue(from >= 0, "ConcurrencyTest's run of every method is marked (b)");
    final Matcher call = Pattern.compile("NativeCore\\.(native\\w+)\\(").matcher(source);
    final Set<String> called = new TreeSet<>();
    for (int at = from; call.find(at); at = call.end()) called.add(call.group(1));
    assertEquals(nativeMethods(false), called);
  }

  @Test
  void theGarbageTestAllowsOnlyErrorsTheMethodHas() throws IOException {
    final Map<String, Set<String>> documented = documentedErrors();
    assertEquals(nativeMethods(false), new TreeSet<>(documented.keySet()));
    GarbageTest.ALLOWED.forEach((method, messages) -> {
      for (String message : messages) {
        final CoreErrorKind kind = CoreErrorKind.fromMessage(message);
        assertNotNull(kind, message);
        assertTrue(documented.get(method).contains(documentedName(kind)),
            method + " may not throw " + message
                + " (docs/jni-contract.md: " + documented.get(method) + ")");
      }
    });
  }
}
