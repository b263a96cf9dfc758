# The build and test steps that ./run and the scripts of tools/ share: finding the JDK,
# configuring and building each kind of build folder, and running a folder's tests with CTest.
# Sourced, never run; the sourcing script sets root (the checkout) and works from it.
# shellcheck shell=bash

jobs=$(nproc 2>/dev/null || echo 2)
jdk_home=""

find_jdk() {
  # JDK 17 is the one the library is built and tested against; prefer it over any other.
  for candidate in /usr/lib/jvm/java-17-openjdk-*; do
    if [[ -x "$candidate/bin/javac" ]]; then jdk_home="$candidate"; return; fi
  done
  jdk_home=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
}

configure() {  # configure DIR [cmake args...]
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DTB_JDK_HOME="$jdk_home" "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log" >&2; exit 1; }
}

# Clang with ASan/UBSan and the libFuzzer targets; only the fuzz targets are built.
build_fuzz() {
  mkdir -p build
  configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DTB_SANITIZE=ON -DTB_FUZZ=ON -DTB_JNI=OFF
  cmake --build build/fuzz -j "$jobs" --target tb_fuzzers
}

# The recovery page (WebAssembly, emscripten) in build/web; with the CLI of build/release the
# browser tests (Chromium, Firefox ESR, WebKitGTK) are registered there too. Emscripten's
# JavaScript passes need Debian's acorn, which a Node.js that is not Debian's does not find by
# itself.
build_web() {
  mkdir -p build
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  configure build/web -DCMAKE_BUILD_TYPE=Release -DTB_JNI=OFF -DTB_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DTB_WEB_CLI="${1:-}" -DTB_WEB_NODE_MODULES="$root/build/node/node_modules" \
    -DTB_WEB_CHROMIUM="$(command -v chromium || echo /usr/bin/chromium)" \
    -DTB_WEB_FIREFOX="$(command -v firefox-esr || echo /usr/bin/firefox-esr)" \
    -DTB_WEB_WEBKIT_DRIVER="$(command -v WebKitWebDriver || echo /usr/bin/WebKitWebDriver)" \
    -DTB_WEB_MINIBROWSER="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/webkit2gtk-4.1/MiniBrowser"
  cmake --build build/web -j "$jobs"
}

# The secret-independence check in build/secrets: the library with the memcheck marks of
# platform/declassify.h (TB_SECRET_CHECK, GCC, -O2 -g so the reports name lines) and the
# programs of tests/secrets, which CTest runs under valgrind's memcheck.
build_secrets() {
  mkdir -p build
  configure build/secrets -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DTB_SECRET_CHECK=ON -DTB_JNI=OFF
  cmake --build build/secrets -j "$jobs" --target tb_secret_check_programs
}

build_release() {
  mkdir -p build
  configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ "$@"
  cmake --build build/release -j "$jobs"
}

# The AAR for arm64-v8a, armeabi-v7a and x86_64 with the stand-in NDK, which is made again only
# when its script or toolchain file changed (a new one means new headers, so a full rebuild).
build_android() {
  local marker=build/standin-ndk/source.properties file
  for file in tools/standin-ndk/* third_party.txt; do
    if [[ ! $marker -nt $file ]]; then
      tools/standin-ndk/make-standin-ndk build/standin-ndk >/dev/null
      # The build folders keep the flags of the toolchain they were configured with.
      rm -rf build/android
      break
    fi
  done
  JAVA_HOME=$jdk_home scripts/build-android --ndk build/standin-ndk --jobs "$jobs"
}

# The AAR's libraries executed (tests/android): the exports' C++ tests for each ABI, under
# qemu-user for the ARM ones, and the JVM suite against the x86_64 library; and the AAR's
# classes.jar compared with the JVM suite's classes of the release build (made here if need be).
test_android_libraries() {
  local abi toolchain status=0 aar
  aar=$(compgen -G "$root/build/android/tindlebox-core-*[0-9].aar" | head -n 1)
  [[ -f build/release/build.ninja ]] ||
    configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTB_BENCH=ON
  cmake --build build/release --target tb_jvm_core_classes >/dev/null
  for abi in x86_64 arm64-v8a armeabi-v7a; do
    case $abi in
      x86_64) toolchain=(-DTB_ANDROID_AAR="$aar" -DTB_SUITE_CLASSES="$root/build/release/java/core") ;;
      arm64-v8a) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux-gnu.cmake") ;;
      armeabi-v7a) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-arm-linux-gnueabihf.cmake") ;;
    esac
    mkdir -p build/android-run
    cmake -S tests/android -B "build/android-run/$abi" -G Ninja -DTB_JDK_HOME="$jdk_home" \
      -DTB_ANDROID_LIBRARY="$root/build/android/aar/jni/$abi/libtindlebox_core.so" "${toolchain[@]}" \
      >"build/android-run/$abi.configure.log" 2>&1 || { cat "build/android-run/$abi.configure.log" >&2; return 1; }
    cmake --build "build/android-run/$abi" -j "$jobs" || return 1
    run_ctest "build/android-run/$abi" || status=1
  done
  return "$status"
}

# Cross build for arm64 (aarch64-linux-gnu) or armhf (arm-linux-gnueabihf) in build/ABI; the
# test programs run under qemu-user. build_cross ABI [cmake --build args...]
cross_triple() {
  case $1 in
    arm64) echo aarch64-linux-gnu ;;
    armhf) echo arm-linux-gnueabihf ;;
    *) echo "unknown ABI: $1 (arm64 or armhf)" >&2; exit 2 ;;
  esac
}
cross_emulator() { [[ $1 == arm64 ]] && echo qemu-aarch64 || echo qemu-arm; }
build_cross() {
  local abi=$1 triple
  shift
  triple=$(cross_triple "$abi")
  mkdir -p build
  configure "build/$abi" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$triple.cmake" -DTB_EMULATOR="$(cross_emulator "$abi")"
  cmake --build "build/$abi" -j "$jobs" "$@"
}

# The desktop jar (scripts/build-jvm-jar) from the Release build's library and classes and the
# arm64 cross build's library, each brought up to date first.
build_jvm_jar() {
  [[ -f build/release/build.ninja ]] || build_release -DTB_BENCH=ON
  cmake --build build/release -j "$jobs" --target tindlebox_core tb_jvm_core_classes
  [[ -f build/arm64/build.ninja ]] || build_cross arm64 --target tindlebox_core
  cmake --build build/arm64 -j "$jobs" --target tindlebox_core
  scripts/build-jvm-jar build/release build/arm64
}

# Runs the tests of one build folder with CTest and adds its counts to the stage's, which
# ./run test adds up at the end (a stage runs in a subshell, so they go through a file).
# run_ctest DIR [ctest args...]
stage_counts=/dev/null
run_ctest() {
  local dir=$1 log counts
  shift
  log=$(mktemp)
  local status=0
  (cd "$dir" && ctest --output-on-failure "$@") | tee "$log" || status=$?
  # "100% tests passed, 0 tests failed out of 62"
  counts=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log")
  rm -f "$log"
  if [[ -n $counts ]]; then echo "$counts" >>"$stage_counts"; fi
  return "$status"
}
# Runs a cross build's tests under the given emulator command (a CMake list), leaving out the
# tests labelled native_only (see cmake/modules.cmake).
test_cross() {  # test_cross ABI EMULATOR
  configure "build/$1" -DTB_EMULATOR="$2"
  run_ctest "build/$1" -j "$jobs" -LE native_only
}

# The TCG plugin of bench/qemu_instruction_count.c that counts the instructions qemu-user
# executes, against the plugin header of Debian's qemu; built again only when its source is
# newer. instruction_plugin PATH
instruction_plugin() {
  [[ $1 -nt bench/qemu_instruction_count.c ]] && return
  cc -O2 -Wall -Wextra -Werror -shared -fPIC -I"$(scripts/bootstrap --qemu-plugin-header)" \
    bench/qemu_instruction_count.c -o "$1"
}

first_cpu() { taskset -pc $$ | sed -E 's/.*: *([0-9]+).*/\1/'; }

