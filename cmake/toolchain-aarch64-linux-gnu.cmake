# Cross build for aarch64-linux-gnu with Debian's cross compiler (g++-aarch64-linux-gnu) and the
# multiarch libraries of Debian's :arm64 packages; it stands in for Android's arm64-v8a. Test
# programs run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TB_CROSS_TRIPLE aarch64-linux-gnu)
set(TB_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# -Wpsabi only notes that GCC changed how some arguments are passed on AArch64 in the past,
# which does not matter when everything is built by one compiler.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
