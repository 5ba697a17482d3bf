# SPDX-License-Identifier: MIT
# The version stands in the header alone (its four KESTROVA_VERSION_ parts);
# the README, the pages for each reader (docs/downloading.md, building.md,
# tool.md, bindings.md) and the man page write it out for their readers.
# Fails when one of their dotted versions (three or four numbers: the release, the
# shared library's file name, or the npm package's version) or a soname is
# not the header's. Symbol versions of glibc and the C++ runtime, and the
# releases of glibc and GCC that define them, are left out.
# usage: cmake -DSOURCE_DIR=... -P check_version_literals.cmake
file(STRINGS "${SOURCE_DIR}/include/kestrova.h" _parts
     REGEX "^#define KESTROVA_VERSION_(MAJOR|MINOR|PATCH|BUILD) [0-9]+$")
foreach(_part MAJOR MINOR PATCH BUILD)
  set(_${_part} "")
  foreach(_line IN LISTS _parts)
    if(_line MATCHES "^#define KESTROVA_VERSION_${_part} ([0-9]+)$")
      set(_${_part} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(_${_part} STREQUAL "")
    message(FATAL_ERROR "include/kestrova.h defines no KESTROVA_VERSION_${_part}")
  endif()
endforeach()
set(_release "${_MAJOR}.${_MINOR}.${_PATCH}.${_BUILD}")
set(_file_version "${_MAJOR}.${_MINOR}.${_PATCH}")
# The npm package's version: npm takes three parts, the last PATCH*1000+BUILD.
math(EXPR _npm_patch "${_PATCH} * 1000 + ${_BUILD}")
set(_npm_version "${_MAJOR}.${_MINOR}.${_npm_patch}")

set(_wrong "")
set(_docs README.md docs/downloading.md docs/building.md docs/tool.md docs/bindings.md docs/kestrova.1)
foreach(_doc IN LISTS _docs)
  file(READ "${SOURCE_DIR}/${_doc}" _text)
  # The symbol versions that the binaries need of glibc and the C++ runtime
  # (GLIBCXX_3.4.29, ...) are no version of this project's; the release
  # holds them to the binaries (scripts/release/needs.py).
  string(REGEX REPLACE "(GLIBC|GLIBCXX|CXXABI|GCC)_[0-9]+(\\.[0-9]+)*" "" _text "${_text}")
  # Nor are the releases of glibc and GCC that define them ("libstdc++ of
  # GCC 4.1.1 or later").
  string(REGEX REPLACE "(glibc|GCC) [0-9]+(\\.[0-9]+)* or later" "" _text "${_text}")
  # A dotted number is the release or the library's file version.
  string(REGEX MATCHALL "[0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)*" _found "${_text}")
  foreach(_version IN LISTS _found)
    if(NOT _version STREQUAL _release AND NOT _version STREQUAL _file_version
       AND NOT _version STREQUAL _npm_version)
      list(APPEND _wrong "${_doc}: ${_version}")
    endif()
  endforeach()
  # The soname carries the major version.
  string(REGEX MATCHALL "libkestrova\\.so\\.[0-9]+" _found "${_text}")
  foreach(_soname IN LISTS _found)
    if(NOT _soname STREQUAL "libkestrova.so.${_MAJOR}")
      list(APPEND _wrong "${_doc}: ${_soname}")
    endif()
  endforeach()
endforeach()
if(_wrong)
  list(JOIN _wrong "\n  " _text)
  message(FATAL_ERROR "the header says version ${_release}, but these say otherwise:\n  ${_text}")
endif()
list(JOIN _docs ", " _names)
message(STATUS "${_names} name version ${_release}")
