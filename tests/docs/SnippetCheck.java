import java.io.IOException;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

/**
 * Compiles every Java snippet of the project's Markdown documents against the built classes, so
 * that a changed signature or a missing import fails where the snippet is written.
 *
 * <p>A snippet is a fenced block whose info string starts with {@code java}. One whose first code
 * line is a {@code package} declaration is a whole source file. Otherwise its leading {@code
 * import} lines stay at the top and the rest is wrapped: with the info string {@code java
 * class-body} into the body of a class, else into the body of a method that may throw anything.
 * The class extends tests/docs/support/SnippetContext, whose fields and methods stand for the app
 * around the snippet. Lines keep their numbers, so each error is reported as DOCUMENT:LINE.
 *
 * <p>Usage: SnippetCheck SOURCE_DIR CLASS_PATH SUPPORT_DIR OUT_DIR; the documents are SOURCE_DIR's
 * *.md and those under SOURCE_DIR/docs.
 */
public final class SnippetCheck {
  private static final Pattern FENCE = Pattern.compile("^(\\s*)```\\s*(\\S*)\\s*(.*)$");
  private static final Pattern PUBLIC_TYPE = Pattern.compile(
      "^public\\s+(?:final\\s+|abstract\\s+)*(?:class|interface|enum|record)\\s+(\\w+)",
      Pattern.MULTILINE);

  /** One snippet: where it is written and its lines, without the fence's indentation. */
  private record Snippet(Path document, int firstLine, boolean classBody, List<String> lines) {}

  private SnippetCheck() {}

  public static void main(String[] args) throws IOException {
    if (args.length != 4) {
      System.err.println("usage: SnippetCheck SOURCE_DIR CLASS_PATH SUPPORT_DIR OUT_DIR");
      System.exit(2);
    }
    final Path source = Path.of(args[0]);
    final List<Path> documents = new ArrayList<>();
    try (Stream<Path> top = Files.list(source)) {
      top.filter(p -> p.toString().endsWith(".md")).sorted().forEach(documents::add);
    }
    if (Files.isDirectory(source.resolve("docs"))) {
      try (Stream<Path> docs = Files.walk(source.resolve("docs"))) {
        docs.filter(p -> p.toString().endsWith(".md")).sorted().forEach(documents::add);
      }
    }
    final List<Snippet> snippets = new ArrayList<>();
    boolean ok = true;
    for (Path document : documents) ok &= extract(source, document, snippets);
    if (snippets.isEmpty()) {
      System.err.println(
          "no ```java snippet found in " + documents.size() + " documents of " + source);
      System.exit(1);
    }

    final Path out = Path.of(args[3]);
    final Path sources = out.resolve("src");
    final Path classes = out.resolve("classes");
    deleteTree(out);
    Files.createDirectories(classes);
    final Map<Path, Snippet> bySource = new HashMap<>();
    for (int i = 0; i < snippets.size(); ++i) {
      final Snippet snippet = snippets.get(i);
      final Path file = write(sources.resolve("s" + i), "Snippet" + i, snippet);
      bySource.put(file.toAbsolutePath().normalize(), snippet);
    }
    final List<Path> files = new ArrayList<>(bySource.keySet());
    try (Stream<Path> support = Files.walk(Path.of(args[2]))) {
      support.filter(p -> p.toString().endsWith(".java")).forEach(files::add);
    }

    final JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
    final DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
    final boolean compiled;
    try (StandardJavaFileManager manager =
             javac.getStandardFileManager(diagnostics, Locale.ROOT, StandardCharsets.UTF_8)) {
      final List<String> options = List.of("-Xlint:all", "-Werror", "-proc:none", "--release", "17",
          "-encoding", "UTF-8", "-cp", args[1], "-d", classes.toString());
      final StringWriter output = new StringWriter();
      compiled = javac
                     .getTask(output, manager, diagnostics, options, null,
                         manager.getJavaFileObjectsFromPaths(files))
                     .call();
      if (!output.toString().isEmpty())
        System.err.print(output);
    }
    for (Diagnostic<? extends JavaFileObject> d : diagnostics.getDiagnostics()) {
      final Path file = d.getSource() == null ? null : Path.of(d.getSource().toUri()).normalize();
      final Snippet snippet = file == null ? null : bySource.get(file);
      final String kind = d.getKind().toString().toLowerCase(Locale.ROOT);
      final String message = d.getMessage(Locale.ROOT);
      if (snippet == null) {
        System.err.println(
            (file == null ? "" : file + ":" + d.getLineNumber() + ": ") + kind + ": " + message);
        continue;
      }
      final int line = (int) d.getLineNumber();
      System.err.println(source.relativize(snippet.document()) + ":"
          + (snippet.firstLine() + line - 1) + ": " + kind + ": " + message);
      if (line >= 1 && line <= snippet.lines().size())
        System.err.println("    " + snippet.lines().get(line - 1));
    }
    if (!compiled || !ok) {
      System.err.println(
          "A Java snippet of the documents does not compile against the built classes"
          + " (the convention is in CONTRIBUTING.md).");
      System.exit(1);
    }
    System.out.println(snippets.size() + " Java snippets of "
        + snippets.stream().map(Snippet::document).distinct().count() + " documents compiled: "
        + snippets.stream()
              .map(s -> source.relativize(s.document()) + ":" + s.firstLine())
              .collect(Collectors.joining(", ")));
  }

  /** Adds the document's Java snippets; false for a fence left open. */
  private static boolean extract(Path source, Path document, List<Snippet> snippets)
      throws IOException {
    final List<String> lines = Files.readAllLines(document, StandardCharsets.UTF_8);
    for (int i = 0; i < lines.size(); ++i) {
      final Matcher open = FENCE.matcher(lines.get(i));
      if (!open.matches())
        continue;
      final String indent = open.group(1);
      final boolean java = open.group(2).equals("java");
      final int first = i + 2;
      final List<String> body = new ArrayList<>();
      for (++i; i < lines.size() && !lines.get(i).trim().startsWith("```"); ++i) {
        final String line = lines.get(i);
        body.add(line.startsWith(indent) ? line.substring(indent.length()) : line.trim());
      }
      if (i == lines.size()) {
        System.err.println(
            source.relativize(document) + ":" + (first - 1) + ": the fence is never closed");
        return false;
      }
      if (java)
        snippets.add(new Snippet(document, first, open.group(3).trim().equals("class-body"), body));
    }
    return true;
  }

  /** Writes the snippet as one source file whose line N is the snippet's line N. */
  private static Path write(Path folder, String className, Snippet snippet) throws IOException {
    final List<String> lines = new ArrayList<>(snippet.lines());
    int code = 0;
    while (code < lines.size() && isHeadLine(lines.get(code))) ++code;
    Files.createDirectories(folder);
    if (code < lines.size() && lines.get(code).startsWith("package ")) {
      final Matcher type = PUBLIC_TYPE.matcher(String.join("\n", lines));
      final Path file = folder.resolve((type.find() ? type.group(1) : className) + ".java");
      Files.write(file, lines, StandardCharsets.UTF_8);
      return file;
    }
    while (code < lines.size()
        && (lines.get(code).startsWith("import ") || isHeadLine(lines.get(code))))
      ++code;
    final String open = "abstract class " + className + " extends SnippetContext { "
        + (snippet.classBody() ? "" : "void snippet() throws Exception { ");
    if (code == lines.size())
      lines.add("");
    lines.set(code, open + lines.get(code));
    lines.add(snippet.classBody() ? "}" : "}}");
    final Path file = folder.resolve(className + ".java");
    Files.write(file, lines, StandardCharsets.UTF_8);
    return file;
  }

  /** A blank or comment line, which may stand before or among the imports. */
  private static boolean isHeadLine(String line) {
    final String t = line.trim();
    return t.isEmpty() || t.startsWith("//");
  }

  private static void deleteTree(Path folder) throws IOException {
    if (!Files.exists(folder))
      return;
    try (Stream<Path> all = Files.walk(folder)) {
      for (Path p : all.sorted((a, b) -> b.getNameCount() - a.getNameCount()).toList())
        Files.delete(p);
    }
  }
}
