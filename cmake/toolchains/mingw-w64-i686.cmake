# SPDX-License-Identifier: MIT
# 32-bit Windows with Debian's MinGW-w64 cross-compilers; the programs the
# build runs (the tests) run under Wine.
#   cmake --preset win32   (or: cmake -S . -B DIR --toolchain cmake/toolchains/mingw-w64-i686.cmake)
set(KESTROVA_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
