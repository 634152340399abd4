# Cross-build for arm64 with Debian's cross compiler (g++-aarch64-linux-gnu)
# and the arm64 multiarch packages (libncurses-dev:arm64, libgtest-dev:arm64):
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# The tests run under qemu-aarch64 (qemu-user), with the cross C library's
# dynamic loader; the arm64 ncurses and GoogleTest libraries come from
# /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: find_library and find_package look in lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# A package built here is an arm64 package.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
