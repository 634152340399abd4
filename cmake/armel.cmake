# Debian armel (32-bit ARM, EABI, no floating-point unit): see cross-linux-gnu.cmake.
set(TERVAN_CROSS_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TERVAN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
