# Cross build for arm-linux-gnueabihf with Debian's cross compiler (g++-arm-linux-gnueabihf) and
# the multiarch libraries of Debian's :armhf packages; it stands in for Android's armeabi-v7a.
# Test programs run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TB_CROSS_TRIPLE arm-linux-gnueabihf)
set(TB_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# -Wpsabi only notes that GCC 7.1 changed how some arguments are passed on ARM, which does not
# matter when everything is built by one compiler. -Wrestrict: GCC 12 warns falsely inside
# libstdc++'s string concatenation at -O3 on 32-bit targets (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi -Wno-restrict")
