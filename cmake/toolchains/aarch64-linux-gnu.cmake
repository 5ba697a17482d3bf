# SPDX-License-Identifier: MIT
# 64-bit ARM Linux with Debian's cross compiler; the programs the build runs
# (the tests) run under qemu's user-mode emulator.
#   cmake --preset aarch64   (or: cmake -S . -B DIR --toolchain cmake/toolchains/aarch64-linux-gnu.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu finds the target's loader and libc under the cross sysroot.
find_program(KESTROVA_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CACHE)
if(KESTROVA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTROVA_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu")
endif()
