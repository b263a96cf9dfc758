# Cross build for aarch64-linux-gnu with Clang and lld on Debian's cross C library and the
# multiarch libraries of Debian's :arm64 packages; it stands in for Android's arm64-v8a (built as
# the NDK does: Clang, lld, no GCC). Test programs run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TB_CROSS_TRIPLE aarch64-linux-gnu)
set(TB_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
