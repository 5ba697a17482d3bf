# SPDX-License-Identifier: MIT
# The CMake package's version file: CMake's own rule for a version of the
# same major number and pointer size, and the processor family besides.
# An aarch64 tree and an x86_64 one have pointers of the same size, so the
# pointer rule alone lets an x86_64 build take the aarch64 package and
# fail only when it links; the family rule refuses it at find_package,
# which then names the package's processor beside its version:
#   .../kestrovaConfig.cmake, version: 4.2.0.2 (aarch64)
#
# The family, not the processor's own name, is compared: 32- and 64-bit x86
# are one family, and so are 32- and 64-bit Arm, which the pointer rule
# tells apart. CMake names a Windows host's processor AMD64 even for a
# 32-bit build, so the names alone would refuse the 32-bit package there.
#
# kestrova_write_package_version_file(OUTPUT VERSION PROCESSOR): writes
# OUTPUT for a package of VERSION built for PROCESSOR (the build's
# CMAKE_SYSTEM_PROCESSOR); CMAKE_SIZEOF_VOID_P is the package's pointer
# size, as for write_basic_package_version_file.
include(CMakePackageConfigHelpers)

function(kestrova_write_package_version_file output version processor)
  get_filename_component(_dir "${output}" DIRECTORY)
  get_filename_component(_name "${output}" NAME_WE)
  set(_basic "${_dir}/${_name}.basic.cmake")
  write_basic_package_version_file("${_basic}" VERSION "${version}" COMPATIBILITY SameMajorVersion)
  file(READ "${_basic}" KESTROVA_BASIC_VERSION_RULES)
  set(KESTROVA_PACKAGE_PROCESSOR "${processor}")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kestrovaConfigVersion.cmake.in" "${output}" @ONLY)
endfunction()
