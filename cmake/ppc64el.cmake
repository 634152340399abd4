# Debian ppc64el (64-bit POWER, little-endian): see cross-linux-gnu.cmake.
set(TERVAN_CROSS_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TERVAN_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
