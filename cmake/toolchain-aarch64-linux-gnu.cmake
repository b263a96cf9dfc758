# Cross build for aarch64-linux-gnu with Debian's cross compiler (g++-aarch64-linux-gnu) and the multiarch
# libraries of Debian's :arm64 packages; it stands in for Android's arm64-v8a.
# Test programs run under qemu-user (TB_EMULATOR overrides the command, e.g. with qemu's -p).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers and libraries of the target only; programs (pkg-config, javac) of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch loader and libraries are where qemu looks by default: no -L needed.
set(TB_EMULATOR qemu-aarch64 CACHE STRING "Command that runs the target's programs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TB_EMULATOR})

# -Wpsabi only notes that GCC changed how some arguments are passed on AArch64 in the past,
# which does not matter when everything is built by one compiler.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
