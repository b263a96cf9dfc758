#!/usr/bin/env bash
# scripts/native_methods over planted classes: the JNI names of exactly the native methods
# (whatever their return type, also with the parameters on the next line, not those in
# comments), and a refusal for names it would have to escape or overload.
set -euo pipefail
script=$(dirname "$0")/../../../scripts/native_methods
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ok" "$work/underscore" "$work/overload"

cat >"$work/ok/Core.java" <<'JAVA'
package a.b;
public final class Core {
  public static native byte[] nativeAdd(String name, byte[] phrase);
  static native boolean nativeIsOpen();
  public static native String nativeOpen(
      byte[] key, String text);
  private static String notNative(String native_looking) { return ""; }
  // static native void nativeGone();
  /** @see static native void nativeGoneToo(); */
}
JAVA
expected=$'Java_a_b_Core_nativeAdd\nJava_a_b_Core_nativeIsOpen\nJava_a_b_Core_nativeOpen'
actual=$("$script" "$work/ok/Core.java")
[[ $actual == "$expected" ]] || { echo "unexpected list:"; echo "$actual"; exit 1; }

printf 'package a.b;\nclass Core { static native void native_x(); }\n' >"$work/underscore/Core.java"
printf 'package a.b;\nclass Core {\n  static native void nativeX();\n  static native void nativeX(int a);\n}\n' \
  >"$work/overload/Core.java"
for bad in underscore overload; do
  if "$script" "$work/$bad/Core.java" >/dev/null 2>&1; then
    echo "accepted the $bad case"
    exit 1
  fi
done
echo "native_methods: planted classes listed and refused as expected"
