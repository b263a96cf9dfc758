#!/usr/bin/env bash
# The shared library's dynamic symbol table must hold the native methods that NativeCore.java
# declares (scripts/native_methods) and nothing else: no C++ symbol, no symbol of a static
# dependency.
set -euo pipefail
library=$1
expected=$("$(dirname "$0")/../../../scripts/native_methods" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort)
if [[ "$actual" != "$expected" ]]; then
  echo "Exported symbols of $library differ from the native methods of NativeCore:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "$library exports exactly the native methods of NativeCore"
