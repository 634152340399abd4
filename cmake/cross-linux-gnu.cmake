# The cross build for one Debian architecture, shared by the toolchain files
# beside it (cmake/ARCH.cmake), which set TERVAN_CROSS_TRIPLET (the GNU
# triplet: Debian's cross compiler is the package g++-TRIPLET),
# CMAKE_SYSTEM_PROCESSOR and TERVAN_CROSS_QEMU (the qemu-user program that
# runs the target's binaries here). Nothing of the target is taken from this
# machine but what the cross compiler brings under /usr/TRIPLET (its C and
# C++ libraries): no multiarch package, so build without the terminal
# (-DTERVAN_TERMINAL=OFF) and with a GoogleTest built by the same compiler
# (GTest_DIR), as tests/cross/cross.sh does.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TERVAN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TERVAN_CROSS_TRIPLET}-g++)

# Libraries, headers and packages of the target only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TERVAN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's binaries run under qemu-user with the cross C library's loader.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TERVAN_CROSS_QEMU} -L /usr/${TERVAN_CROSS_TRIPLET})
