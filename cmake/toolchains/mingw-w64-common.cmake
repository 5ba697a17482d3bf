# SPDX-License-Identifier: MIT
# Shared part of the MinGW-w64 toolchain files; KESTROVA_MINGW_TRIPLE names
# the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The posix thread model gives the C++ runtime its std::thread; the build
# links that runtime, winpthread included, statically, so nothing of it
# ships as a DLL.
set(CMAKE_C_COMPILER ${KESTROVA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTROVA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTROVA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTROVA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs what the build made: wine64 for 64-bit programs where it is
# installed apart (Debian keeps it out of PATH), wine otherwise.
if(KESTROVA_MINGW_TRIPLE MATCHES "^x86_64")
  find_program(KESTROVA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CACHE)
else()
  find_program(KESTROVA_WINE NAMES wine PATHS /usr/lib/wine NO_CACHE)
endif()
if(KESTROVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTROVA_WINE}")
endif()
