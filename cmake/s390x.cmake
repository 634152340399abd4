# Debian s390x (64-bit IBM Z, big-endian): see cross-linux-gnu.cmake.
set(TERVAN_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TERVAN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
