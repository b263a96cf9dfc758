# What both ARM toolchain files share: Debian's cross compiler for TB_CROSS_TRIPLE, the
# multiarch headers and libraries of that architecture, and qemu-user (TB_CROSS_EMULATOR, which
# TB_EMULATOR overrides, e.g. with qemu's -p) for the test programs. Included after the toolchain
# file has set CMAKE_SYSTEM_PROCESSOR, TB_CROSS_TRIPLE and TB_CROSS_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TB_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TB_CROSS_TRIPLE})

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
