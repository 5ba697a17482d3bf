# SPDX-License-Identifier: MIT
# The CMake package's version file, as find_package reads it, for packages
# built for one processor and hosts configured for another:
#   cmake -DSOURCE_DIR=<kestrova> -DWORK_DIR=<folder> -P check_package_version.cmake
include("${SOURCE_DIR}/cmake/KestrovaPackageVersion.cmake")

# The rule does not depend on which version the package is: the cases take
# one of their own, not the release's, so that a new release leaves them.
set(_package_version 7.3.0.5)

# Each case: the package's processor and pointer size; the host's processor
# and pointer size (- for none, as before a language is enabled); the
# version asked for; and what find_package makes of it: the version it
# shows and whether it takes the package.
set(_cases
  "aarch64 8 | x86_64 8  | 7.3 | 7.3.0.5 (aarch64) | refused"
  "x86_64 8  | aarch64 8 | 7.3 | 7.3.0.5 (x86_64)  | refused"
  "aarch64 8 | AMD64 8   | 7.3 | 7.3.0.5 (aarch64) | refused"
  "ppc64le 8 | x86_64 8  | 7.3 | 7.3.0.5 (ppc64le) | refused"
  "x86_64 8  | x86_64 8  | 7.3 | 7.3.0.5           | taken"
  "x86_64 8  | AMD64 8   | 7.3 | 7.3.0.5           | taken"
  "AMD64 8   | x86_64 8  | 7.3 | 7.3.0.5           | taken"
  "aarch64 8 | aarch64 8 | 7.3 | 7.3.0.5           | taken"
  "aarch64 8 | ARM64 8   | 7.3 | 7.3.0.5           | taken"
  "X86 4     | AMD64 4   | 7.3 | 7.3.0.5           | taken"
  "X86 4     | i686 4    | 7.3 | 7.3.0.5           | taken"
  "AMD64 8   | X86 4     | 7.3 | 7.3.0.5 (64bit)   | refused"
  "x86_64 8  | - 8       | 7.3 | 7.3.0.5           | taken"
  "aarch64 8 | x86_64 -  | 7.3 | 7.3.0.5           | taken"
  "x86_64 8  | x86_64 8  | 7.4 | 7.3.0.5           | too old"
  "x86_64 8  | x86_64 8  | 8.0 | 7.3.0.5           | too old"
  "x86_64 8  | x86_64 8  | 6.0 | 7.3.0.5           | too old")

# read_version_file FILE PROCESSOR POINTER FIND: the outcome, in _shown and
# _taken, of FILE read as find_package reads it.
function(read_version_file file processor pointer find)
  set(CMAKE_SYSTEM_PROCESSOR "${processor}")
  set(CMAKE_SIZEOF_VOID_P "${pointer}")
  set(PACKAGE_FIND_VERSION "${find}")
  string(REPLACE "." ";" _parts "${find}")
  list(GET _parts 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET _parts 1 PACKAGE_FIND_VERSION_MINOR)
  include("${file}")
  if(PACKAGE_VERSION_UNSUITABLE)
    set(_taken refused)
  elseif(PACKAGE_VERSION_COMPATIBLE)
    set(_taken taken)
  else()
    set(_taken "too old")
  endif()
  set(_shown "${PACKAGE_VERSION}" PARENT_SCOPE)
  set(_taken "${_taken}" PARENT_SCOPE)
endfunction()

set(_failed 0)
set(_n 0)
foreach(_case IN LISTS _cases)
  string(REGEX REPLACE " *\\| *" ";" _fields "${_case}")
  list(GET _fields 0 _package)
  list(GET _fields 1 _host)
  list(GET _fields 2 _find)
  list(GET _fields 3 _want_shown)
  list(GET _fields 4 _want_taken)
  string(REPLACE " " ";" _package "${_package}")
  string(REPLACE " " ";" _host "${_host}")
  list(GET _package 0 _package_processor)
  list(GET _package 1 CMAKE_SIZEOF_VOID_P)
  list(GET _host 0 _host_processor)
  list(GET _host 1 _host_pointer)
  foreach(_v _host_processor _host_pointer)
    if(${_v} STREQUAL "-")
      set(${_v} "")
    endif()
  endforeach()
  math(EXPR _n "${_n} + 1")
  set(_file "${WORK_DIR}/case${_n}/kestrovaConfigVersion.cmake")
  kestrova_write_package_version_file("${_file}" ${_package_version} "${_package_processor}")
  read_version_file("${_file}" "${_host_processor}" "${_host_pointer}" "${_find}")
  if(NOT _shown STREQUAL _want_shown OR NOT _taken STREQUAL _want_taken)
    message(SEND_ERROR "package ${_package}, host ${_host}, asking ${_find}: "
                       "shows '${_shown}', ${_taken}; expected '${_want_shown}', ${_want_taken}")
    set(_failed 1)
  endif()
endforeach()
if(NOT _failed)
  message(STATUS "${_n} cases: each package taken or refused as expected")
endif()
