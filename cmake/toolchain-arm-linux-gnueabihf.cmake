# Cross build for arm-linux-gnueabihf with Clang and lld on Debian's cross C library and the
# multiarch libraries of Debian's :armhf packages; it stands in for Android's armeabi-v7a (built
# as the NDK does: Clang, lld, no GCC). Test programs run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TB_CROSS_TRIPLE arm-linux-gnueabihf)
set(TB_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
