# Cross build for arm-linux-gnueabihf with Debian's cross compiler (g++-arm-linux-gnueabihf) and the multiarch
# libraries of Debian's :armhf packages; it stands in for Android's armeabi-v7a.
# Test programs run under qemu-user (TB_EMULATOR overrides the command, e.g. with qemu's -p).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# Headers and libraries of the target only; programs (pkg-config, javac) of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch loader and libraries are where qemu looks by default: no -L needed.
set(TB_EMULATOR qemu-arm CACHE STRING "Command that runs the target's programs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TB_EMULATOR})

# -Wpsabi only notes that GCC 7.1 changed how some arguments are passed on ARM, which does not
# matter when everything is built by one compiler. -Wrestrict: GCC 12 warns falsely inside
# libstdc++'s string concatenation at -O3 on 32-bit targets (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi -Wno-restrict")
