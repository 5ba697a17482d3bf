# SPDX-License-Identifier: MIT
# GoogleTest for the test suite. A native build uses the installed package;
# a cross build compiles GoogleTest's sources (Debian ships them in
# /usr/src/googletest, KESTROVA_GOOGLETEST_SOURCE_DIR) for the target, since
# the installed libraries are the build machine's.
if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS "${KESTROVA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${KESTROVA_GOOGLETEST_SOURCE_DIR}"
                        " (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${KESTROVA_GOOGLETEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)
  # Recent GoogleTest releases name their targets as the package does.
  foreach(_gtest_target gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_gtest_target})
      add_library(GTest::${_gtest_target} ALIAS ${_gtest_target})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
