# The stand-in NDK's build/cmake/android.toolchain.cmake (copied there by
# tools/standin-ndk/make-standin-ndk). It takes the NDK's variables and sets up what the NDK's
# file does for them, on the stand-in's tools and sysroot:
#   ANDROID_ABI       arm64-v8a, armeabi-v7a (the NDK's default) or x86_64
#   ANDROID_PLATFORM  the API level: 24 or android-24 (the stand-in has stubs for 24 only)
#   ANDROID_STL       c++_static (the only one here)
# It sets ANDROID, ANDROID_NDK and ANDROID_PLATFORM_LEVEL.
get_filename_component(ANDROID_NDK "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(prebuilt ${ANDROID_NDK}/toolchains/llvm/prebuilt/linux-x86_64)

if(NOT ANDROID_ABI)
  set(ANDROID_ABI armeabi-v7a)
endif()
if(NOT ANDROID_PLATFORM)
  set(ANDROID_PLATFORM 24)
endif()
if(NOT ANDROID_STL)
  set(ANDROID_STL c++_static)
endif()
string(REGEX REPLACE "^android-" "" ANDROID_PLATFORM_LEVEL "${ANDROID_PLATFORM}")
if(NOT ANDROID_PLATFORM_LEVEL STREQUAL "24")
  message(FATAL_ERROR "The stand-in NDK has bionic's stubs for API level 24 only, not ${ANDROID_PLATFORM}")
endif()
if(NOT ANDROID_STL STREQUAL "c++_static")
  message(FATAL_ERROR "The stand-in NDK has ANDROID_STL=c++_static only, not ${ANDROID_STL}")
endif()
if(ANDROID_ABI STREQUAL "arm64-v8a")
  set(triple aarch64-linux-android)
  set(target aarch64-linux-android)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
elseif(ANDROID_ABI STREQUAL "armeabi-v7a")
  set(triple arm-linux-androideabi)
  set(target armv7a-linux-androideabi)
  set(CMAKE_SYSTEM_PROCESSOR armv7-a)
elseif(ANDROID_ABI STREQUAL "x86_64")
  set(triple x86_64-linux-android)
  set(target x86_64-linux-android)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
  message(FATAL_ERROR "ANDROID_ABI must be arm64-v8a, armeabi-v7a or x86_64, not ${ANDROID_ABI}")
endif()
# Passed on to the compiler checks' own configure runs, which build static libraries: the
# stand-in links shared libraries only (it has no crtbegin_dynamic.o for executables).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_ABI ANDROID_PLATFORM ANDROID_STL)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Version 1: CMake leaves everything to this file, as with the NDK's legacy toolchain file.
set(CMAKE_SYSTEM_NAME Android)
set(CMAKE_SYSTEM_VERSION 1)
set(ANDROID TRUE)
set(ANDROID_NATIVE_API_LEVEL ${ANDROID_PLATFORM_LEVEL})
set(ANDROID_TOOLCHAIN clang)

set(CMAKE_SYSROOT ${prebuilt}/sysroot)
set(CMAKE_C_COMPILER ${prebuilt}/bin/clang)
set(CMAKE_CXX_COMPILER ${prebuilt}/bin/clang++)
set(CMAKE_ASM_COMPILER ${prebuilt}/bin/clang)
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_COMPILER_TARGET ${target}${ANDROID_PLATFORM_LEVEL})
endforeach()
foreach(tool AR RANLIB NM OBJCOPY READELF STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} ${prebuilt}/bin/llvm-${name} CACHE FILEPATH "")
endforeach()

# The NDK's flags (build/cmake/flags.cmake of r26): sections, unwind tables, stack protector,
# lld, no undefined name in a link, and the C++ runtime linked statically.
set(CMAKE_C_FLAGS_INIT "-DANDROID -fdata-sections -ffunction-sections -funwind-tables -fstack-protector-strong -no-canonical-prefixes")
if(ANDROID_ABI STREQUAL "armeabi-v7a")
  string(APPEND CMAKE_C_FLAGS_INIT " -mthumb")
endif()
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_ASM_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(link "-fuse-ld=lld -Wl,--build-id=sha1 -Wl,--no-rosegment -Wl,--no-undefined-version -Wl,--fatal-warnings -Wl,--no-undefined -Qunused-arguments")
# c++_static: -static-libstdc++ links libc++.a, the linker script that brings libc++_static.a
# and libc++abi.a; the driver adds the builtins and libunwind.a.
string(APPEND link " -static-libstdc++")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${link}")
endforeach()

# Headers and libraries of the sysroot only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH ${prebuilt}/sysroot)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
