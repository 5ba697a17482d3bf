# SPDX-License-Identifier: MIT
# 64-bit Windows with Debian's MinGW-w64 cross-compilers; the programs the
# build runs (the tests) run under Wine.
#   cmake --preset win64   (or: cmake -S . -B DIR --toolchain cmake/toolchains/mingw-w64-x86_64.cmake)
set(KESTROVA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
