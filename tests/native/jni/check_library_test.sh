#!/usr/bin/env bash
# scripts/check_library against planted libraries: a stand-in built here with the exports it
# expects (scripts/native_methods) and the shipped library's hardening, once as shipped (every
# check passes) and once for each fault in the table (exactly the check that the table names,
# by the start of its line, fails). Shows that each check can fail, and that the .debug file
# beside a stripped library is read.
#   check_library_test.sh CHECK_LIBRARY CC READELF OBJCOPY
set -euo pipefail
check_library=$1 cc=$2 readelf=$3 objcopy=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/stand_in.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#define EXPORT __attribute__((visibility("default")))
#define HIDDEN __attribute__((visibility("hidden"), used))
static int describe(const char *name) {
  char text[16];
#ifdef PLANT_GETENV
  if (getenv("TB_PLANTED") != NULL) return 0;
#endif
  return snprintf(text, sizeof text, "%s %d", name, (int)sizeof text); /* __snprintf_chk */
}
#define METHOD(name) \
  EXPORT int name(void) { return describe(#name); }
#include "methods.inc"
#ifdef PLANT_EXPORT
EXPORT int tb_planted_export(void) { return 1; }
#endif
#ifdef PLANT_ARGON2
HIDDEN int argon2_ctx(void) { return 2; }
#endif
#ifdef PLANT_SEAM
HIDDEN int g_random_source = 3;
#endif
C

# The exports: one METHOD line for each name the checker expects.
"$(dirname "$check_library")/native_methods" | sed 's/.*/METHOD(&)/' >"$work/methods.inc"

# name | define | after the link | the start of the check that must fail (empty: none)
faults=(
  "as shipped||split|"
  "an extra export|PLANT_EXPORT|split|exports exactly the"
  "a getenv import|PLANT_GETENV|split|no getenv or secure_getenv import"
  "a libargon2 symbol, in the .debug file only|PLANT_ARGON2|split|no libargon2 symbol"
  "a test-seam symbol, in the .debug file only|PLANT_SEAM|split|no test-seam symbol"
  "an unstripped file||keep|stripped (no .symtab)"
  "a missing .debug file||split-drop|symbols in libtindlebox_core.so.debug beside it"
)

failed=0
for fault in "${faults[@]}"; do
  IFS='|' read -r name define after expected <<<"$fault"
  dir=$work/${name//[^a-z]/_}
  mkdir -p "$dir"
  lib=$dir/libtindlebox_core.so
  "$cc" -shared -fPIC -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-all \
    -fvisibility=hidden ${define:+-D$define} -Wl,-z,relro,-z,now,-z,noexecstack \
    -Wl,-z,max-page-size=16384,-z,common-page-size=16384 -o "$lib" "$work/stand_in.c"
  if [[ $after == split* ]]; then
    (cd "$dir" && "$objcopy" --only-keep-debug libtindlebox_core.so libtindlebox_core.so.debug &&
      "$objcopy" --strip-all libtindlebox_core.so &&
      "$objcopy" --add-gnu-debuglink=libtindlebox_core.so.debug libtindlebox_core.so)
    [[ $after == split-drop ]] && rm "$lib.debug"
  fi
  status=0
  out=$("$check_library" --readelf "$readelf" "$lib" 2>&1) || status=$?
  fails=$(grep '^  FAIL  ' <<<"$out" || true)
  if [[ -z $expected ]]; then
    verdict=$([[ $status == 0 && -z $fails ]] && echo ok || echo WRONG)
  else
    verdict=$([[ $status == 1 && $(grep -c . <<<"$fails") == 1 && $fails == "  FAIL  $expected"* ]] &&
      echo ok || echo WRONG)
  fi
  printf '%-6s %s%s\n' "$verdict" "$name" "${expected:+ -> FAIL $expected}"
  if [[ $verdict != ok ]]; then
    failed=1
    sed 's/^/         /' <<<"$out"
  fi
done
exit "$failed"
