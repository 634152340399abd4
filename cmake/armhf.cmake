# Debian armhf (32-bit ARMv7 with VFP): see cross-linux-gnu.cmake.
set(TERVAN_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TERVAN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
