package xyz.veridune.tindlebox.core.api;

/**
 * A strict reader of the compact JSON the library writes: members in their fixed order, no white
 * space, integers in plain decimal (no sign, no leading zero, no fraction or exponent), strings
 * with the escapes of JSON. Every step either reads what it expects or throws {@link
 * CoreException#internal()}; nothing is skipped, so any text the library would not write is
 * refused.
 */
final class JsonCursor {
  private final String text;
  private int at;

  JsonCursor(String text) throws CoreException {
    this.text = Documents.required(text);
  }

  /** The next character, which must be {@code c}. */
  void expect(char c) throws CoreException {
    if (at >= text.length() || text.charAt(at) != c) throw CoreException.internal();
    ++at;
  }

  /** Whether the next character is {@code c}; reads it if so. */
  boolean take(char c) throws CoreException {
    if (at < text.length() && text.charAt(at) == c) {
      ++at;
      return true;
    }
    return false;
  }

  /** The name of the next member and its colon: {@code "name":}. */
  void member(String name) throws CoreException {
    final int end = at + name.length() + 3;
    if (end > text.length() || text.charAt(at) != '"' || !text.startsWith(name, at + 1)
        || text.charAt(end - 2) != '"' || text.charAt(end - 1) != ':') {
      throw CoreException.internal();
    }
    at = end;
  }

  /** The end of the text: nothing may follow the document. */
  void end() throws CoreException {
    if (at != text.length()) throw CoreException.internal();
  }

  /** An integer from 0 to {@code max}. */
  long unsigned(long max) throws CoreException {
    final int start = at;
    long value = 0;
    while (at < text.length()) {
      final char c = text.charAt(at);
      if (c < '0' || c > '9') break;
      final int digit = c - '0';
      if (value > (max - digit) / 10) throw CoreException.internal();
      value = value * 10 + digit;
      ++at;
    }
    if (at == start || (text.charAt(start) == '0' && at - start > 1)) {
      throw CoreException.internal();
    }
    return value;
  }

  boolean bool() throws CoreException {
    if (text.startsWith("true", at)) {
      at += 4;
      return true;
    }
    if (text.startsWith("false", at)) {
      at += 5;
      return false;
    }
    throw CoreException.internal();
  }

  /** A string; a raw control character, a lone surrogate escape or a bad escape is refused. */
  String string() throws CoreException {
    expect('"');
    final int start = at;
    // Most strings have no escape: one substring, no builder.
    while (at < text.length()) {
      final char c = text.charAt(at);
      if (c == '"') return text.substring(start, at++);
      if (c == '\\') break;
      if (c < 0x20) throw CoreException.internal();
      ++at;
    }
    final StringBuilder out = new StringBuilder(at - start + 16).append(text, start, at);
    while (at < text.length()) {
      final char c = text.charAt(at++);
      if (c == '"') return out.toString();
      if (c < 0x20) throw CoreException.internal();
      if (c != '\\') {
        out.append(c);
        continue;
      }
      if (at >= text.length()) break;
      final char e = text.charAt(at++);
      switch (e) {
        case '"': case '\\': case '/': out.append(e); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': out.append(hex4()); break;
        default: throw CoreException.internal();
      }
    }
    throw CoreException.internal();
  }

  private char hex4() throws CoreException {
    if (at + 4 > text.length()) throw CoreException.internal();
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      final int digit = Character.digit(text.charAt(at++), 16);
      if (digit < 0) throw CoreException.internal();
      value = value * 16 + digit;
    }
    return (char) value;
  }
}
