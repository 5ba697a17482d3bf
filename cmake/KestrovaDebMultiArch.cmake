# SPDX-License-Identifier: MIT
# Run by cpack after it has written the Debian packages
# (CPACK_POST_BUILD_SCRIPTS): marks the packages named in
# CPACK_KESTROVA_MULTIARCH_SAME "Multi-Arch: same", which CPack's DEB
# generator has no field for, so that the amd64 and the arm64 library and
# development files install side by side (a cross build's target
# libraries beside the machine's own). Every file they share between
# architectures is the same bytes in both (the header, the docs, the
# copyright and changelog); the rest lies in the architecture's multiarch
# folder.
#
# Each such package is unpacked with dpkg-deb -R, the field added after
# Architecture, the control files given their modes explicitly (0644, the
# maintainer scripts 0755, whatever the umask of the tree they came from),
# and packed again by dpkg-deb, owned by root, with the time of
# SOURCE_DATE_EPOCH or else the package's own, so that the result depends
# on the package alone.
cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_KESTROVA_MULTIARCH_SAME)
  return()
endif()
find_program(_dpkg_deb dpkg-deb REQUIRED)
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(_file "${_deb}" NAME)
  string(REGEX REPLACE "_.*" "" _package "${_file}")
  if(NOT _file MATCHES "\\.deb$" OR NOT _package IN_LIST CPACK_KESTROVA_MULTIARCH_SAME)
    continue()
  endif()
  get_filename_component(_dir "${_deb}" DIRECTORY)
  set(_dir "${_dir}/multiarch-${_package}")
  file(REMOVE_RECURSE "${_dir}")
  file(MAKE_DIRECTORY "${_dir}")
  execute_process(COMMAND "${_dpkg_deb}" -R "${_deb}" "${_dir}" RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${_file} failed")
  endif()
  # The package's root folder is this scratch folder, which dpkg-deb packs
  # as the data's ./ entry (CPack's data archive holds none to give it a
  # mode): 0755, as DEBIAN, not the mode of the caller's umask.
  file(CHMOD "${_dir}" "${_dir}/DEBIAN" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(_control "${_dir}/DEBIAN/control")
  file(READ "${_control}" _fields)
  if(_fields MATCHES "\nMulti-Arch:")
    message(FATAL_ERROR "${_file} already has a Multi-Arch field")
  endif()
  string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*)\n" "\\1\\2\nMulti-Arch: same\n" _marked "${_fields}")
  if(_marked STREQUAL _fields)
    message(FATAL_ERROR "${_file}: its control file has no Architecture field")
  endif()
  file(TIMESTAMP "${_control}" _time "%s" UTC)
  file(WRITE "${_control}" "${_marked}")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(_time "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  file(GLOB _control_files "${_dir}/DEBIAN/*")
  foreach(_f IN LISTS _control_files)
    get_filename_component(_name "${_f}" NAME)
    if(_name MATCHES "^(preinst|postinst|prerm|postrm|config)$")
      file(CHMOD "${_f}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${_f}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    execute_process(COMMAND touch -h -d "@${_time}" "${_f}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${_time}"
                          "${_dpkg_deb}" --root-owner-group -Zgzip --build "${_dir}" "${_deb}"
                  OUTPUT_QUIET RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${_file} failed")
  endif()
  file(REMOVE_RECURSE "${_dir}")
  message(STATUS "${_file}: Multi-Arch: same")
endforeach()
