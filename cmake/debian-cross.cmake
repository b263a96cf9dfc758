# What both ARM toolchain files share: Clang and lld 14 (Debian's clang-14 and lld-14, the
# compiler and linker the Android NDK uses) for TB_CROSS_TRIPLE, on Debian's cross C library and
# C++ runtime (libc6-dev-*-cross, libstdc++ of g++-TRIPLE, which Clang finds by the triple),
# the multiarch headers and libraries of that architecture, and qemu-user (TB_CROSS_EMULATOR,
# which TB_EMULATOR overrides, e.g. with qemu's -p) for the test programs. Included after the
# toolchain file has set CMAKE_SYSTEM_PROCESSOR, TB_CROSS_TRIPLE and TB_CROSS_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${TB_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TB_CROSS_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${TB_CROSS_TRIPLE})
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=lld)
endforeach()
# LLVM's binary tools, which know every target (the build strips with them, the checks read
# with them).
foreach(tool AR RANLIB NM OBJCOPY OBJDUMP READELF STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} /usr/bin/llvm-${name}-14 CACHE FILEPATH "")
endforeach()

# Headers and libraries of the target only; programs (pkg-config, javac) of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TB_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TB_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch loader and libraries are where qemu looks by default: no -L needed.
set(TB_EMULATOR ${TB_CROSS_EMULATOR} CACHE STRING "Command that runs the target's programs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TB_EMULATOR})
