#!/usr/bin/env bash
# The layering check (cmake/check_layers.cmake) against planted source trees: a clean one passes,
# and each include in the table, planted alone, fails the check with its own message.
#   layers_test.sh CMAKE CHECK_LAYERS
set -euo pipefail
cmake=$1 check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | its include line | what the check must say (empty: nothing, it passes)
plants=(
  'crypto/clean.cc|#include "base/result.h"|'
  'crypto/up.cc|#include "vault/records.h"|crypto may not include "vault/records.h": vault is above it'
  'native/frame_user.cc|#include "native/jni/frame.h"|native may not include "native/jni/frame.h": native/jni is above it'
  'vault/sodium_user.cc|#include <sodium.h>|<sodium.h> belongs to crypto, not to vault'
  'native/jni_user.cc|  #  include <jni.h>|<jni.h> belongs to native/jni, not to native'
  'text/unknown.cc|#include "nowhere.h"|"nowhere.h" does not name a source folder'
  'extra/new_folder.cc|#include "base/result.h"|has no place in the layer list'
)

failed=0
for plant in "${plants[@]}"; do
  IFS='|' read -r file include expected <<<"$plant"
  tree=$work/${file//\//_}
  mkdir -p "$tree/base" "$(dirname "$tree/$file")"
  printf '// A header.\n#pragma once\n' >"$tree/base/result.h"
  printf '// Planted.\n%s\n' "$include" >"$tree/$file"
  status=0
  out=$("$cmake" -DSOURCE_DIR="$tree" -P "$check" 2>&1) || status=$?
  if [[ -z $expected ]]; then
    [[ $status == 0 ]] && verdict=ok || verdict=WRONG
  else
    [[ $status != 0 && $out == *"$file:"*"$expected"* ]] && verdict=ok || verdict=WRONG
  fi
  printf '%-6s %s: %s\n' "$verdict" "$file" "$include"
  if [[ $verdict != ok ]]; then
    failed=1
    sed 's/^/         /' <<<"$out"
  fi
done
exit "$failed"
