#!/usr/bin/env bash
# scripts/check_library against planted libraries: a stand-in built here with the exports it
# expects (scripts/native_methods) and the shipped library's hardening, once as shipped (every
# check passes) and once for each fault in the table (exactly the check that the table names,
# by the start of its line, fails), against glibc and, with --bionic, against a small bionic
# made here. Shows that each check can fail, and that the .debug file beside a stripped library
# is read.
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
#define EXPORT_IF_PLANTED HIDDEN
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
#ifdef PLANT_LOCALE
#include <string.h>
EXPORT_IF_PLANTED const char *planted_message(int e) { return strerror(e); }
#endif
#ifdef PLANT_TEXTREL
/* An absolute address in the code: the loader must write into the text segment. */
__asm__(".text\n.quad snprintf\n");
#endif
#ifdef PLANT_CXX_RUNTIME
void *_Znwm(unsigned long); /* operator new: the C++ runtime's, not bionic's */
HIDDEN void *planted_new(void) { return _Znwm(16); }
#endif
#ifdef PLANT_UNLISTED
int *__errno_location(void); /* glibc's name; bionic's is __errno */
HIDDEN int planted_errno(void) { return *__errno_location(); }
#endif
#ifdef PLANT_TLS
HIDDEN __attribute__((tls_model("initial-exec"))) __thread int planted_tls;
HIDDEN int planted_tls_read(void) { return planted_tls; }
#endif
#ifdef PLANT_NEEDED
int planted_dependency(void);
HIDDEN int planted_call(void) { return planted_dependency(); }
#endif
C

# The exports: one METHOD line for each name the checker expects.
"$(dirname "$check_library")/native_methods" | sed 's/.*/METHOD(&)/' >"$work/methods.inc"

# A bionic of the names the stand-in uses (and bionic has), as the NDK's stub libc.so is made:
# the list --bionic checks against, and a libc.so that defines exactly those names.
mkdir -p "$work/bionic"
printf '%s libc\n' __snprintf_chk __stack_chk_fail getenv snprintf >"$work/bionic/bionic.txt"
awk '{ printf ".globl %s\n.type %s,@function\n%s:\n", $1, $1, $1 }' "$work/bionic/bionic.txt" |
  { printf '.text\n'; cat; } >"$work/bionic/libc.S"
"$cc" -shared -nostdlib -Wl,-soname,libc.so -o "$work/bionic/libc.so" "$work/bionic/libc.S"
# A library of our own that no shipped library may need.
echo 'int planted_dependency(void) { return 4; }' >"$work/planted_dependency.c"
"$cc" -shared -fPIC -Wl,-soname,libplanted.so -o "$work/libplanted.so" "$work/planted_dependency.c"

# name | define | after the link | flags | bionic (the check's --bionic) | the start of the check
# that must fail (empty: none). The flags come last, so they override the shipped ones.
faults=(
  "as shipped||split|||"
  "an extra export|PLANT_EXPORT|split|||exports exactly the"
  "a getenv import|PLANT_GETENV|split|||no getenv or secure_getenv import"
  "a libargon2 symbol, in the .debug file only|PLANT_ARGON2|split|||no libargon2 symbol"
  "a test-seam symbol, in the .debug file only|PLANT_SEAM|split|||no test-seam symbol"
  "an unstripped file||keep|||stripped (no .symtab)"
  "a missing .debug file||split-drop|||symbols in libtindlebox_core.so.debug beside it"
  "4 KiB pages||split|-Wl,-z,max-page-size=4096,-z,common-page-size=4096||LOAD segments aligned to >= 16384"
  "a library of our own needed|PLANT_NEEDED|split|-Wl,--no-as-needed $work/libplanted.so||NEEDED only the C library"
  "lazy binding||split|-Wl,-z,lazy||BIND_NOW"
  "no RELRO||split|-Wl,-z,norelro||GNU_RELRO"
  "an executable stack||split|-Wl,-z,execstack||stack not executable"
  "text relocations|PLANT_TEXTREL|split|||no TEXTREL"
  "no stack protector||split|-fno-stack-protector||stack protector in use"
  "a locale import (strerror)|PLANT_LOCALE|split|||no import that reaches getenv inside glibc"
  "as shipped, against bionic||split|-nostdlib $work/bionic/libc.so|bionic|"
  "a C++ runtime name, against bionic|PLANT_CXX_RUNTIME|split|-nostdlib $work/bionic/libc.so|bionic|every import in bionic.txt"
  "a __ name bionic lacks|PLANT_UNLISTED|split|-nostdlib $work/bionic/libc.so|bionic|every import in bionic.txt"
  "a TLS segment, against bionic|PLANT_TLS|split|-nostdlib $work/bionic/libc.so|bionic|no TLS segment"
)

failed=0
for fault in "${faults[@]}"; do
  IFS='|' read -r name define after flags bionic expected <<<"$fault"
  dir=$work/${name//[^a-z]/_}
  mkdir -p "$dir"
  lib=$dir/libtindlebox_core.so
  # shellcheck disable=SC2086  # flags is a list of words
  "$cc" -shared -fPIC -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-all \
    -fvisibility=hidden ${define:+-D$define} -Wl,-z,relro,-z,now,-z,noexecstack \
    -Wl,-z,max-page-size=16384,-z,common-page-size=16384 -o "$lib" "$work/stand_in.c" $flags
  if [[ $after == split* ]]; then
    (cd "$dir" && "$objcopy" --only-keep-debug libtindlebox_core.so libtindlebox_core.so.debug &&
      "$objcopy" --strip-all libtindlebox_core.so &&
      "$objcopy" --add-gnu-debuglink=libtindlebox_core.so.debug libtindlebox_core.so)
    [[ $after == split-drop ]] && rm "$lib.debug"
  fi
  status=0
  out=$("$check_library" --readelf "$readelf" ${bionic:+--bionic "$work/bionic/bionic.txt"} "$lib" 2>&1) || status=$?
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
