# SPDX-License-Identifier: MIT
# Installation: the library and the explanation library, their headers,
# the tool and its man page, a CMake package and a pkg-config file for
# each library, into any prefix; and the Debian packages built from the
# same rules.
#
# Four install components, one a package each:
#   Runtime      the shared library and its soname link (the Windows DLL);
#                on Linux, share/doc/kestrova/ with system-information.md
#                and models.md
#   Explain      the explanation library and its soname link (the Windows
#                DLL)
#   Development  the headers, the unversioned links or import libraries,
#                the CMake package, kestrova.pc and kestrova-explain.pc
#   Tools        the kestrova tool, kestrova(1) and its bash completion

if(NOT KESTROVA_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kestrova EXPORT kestrovaTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime
          NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)
install(FILES "${PROJECT_SOURCE_DIR}/include/kestrova.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT Development)
# The explanation library, kestrova::explain in the same package (where
# it is built: explain/CMakeLists.txt); its shared library is a component of
# its own (a Debian package of its own, named after its soname), its links
# and header the development files'.
if(TARGET kestrova_explain)
  set_target_properties(kestrova_explain PROPERTIES EXPORT_NAME explain)
  install(TARGETS kestrova_explain EXPORT kestrovaTargets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Explain
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Explain
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)
  install(FILES "${PROJECT_SOURCE_DIR}/include/kestrova_explain.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT Development)
endif()

# The documents that the header and the man page point to: the text that
# the parser reads, and the support matrix. They go with the library, which
# the development files and the tool both depend on, into
# share/doc/kestrova (the same files for every architecture). A host that
# takes kestrova in as a subproject may have set CMAKE_INSTALL_DOCDIR to its
# own name (GNUInstallDirs before add_subdirectory), so there the folder is
# named here.
if(PROJECT_IS_TOP_LEVEL)
  set(_kestrova_docdir "${CMAKE_INSTALL_DOCDIR}")
else()
  set(_kestrova_docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrova")
endif()
if(NOT WIN32)
  install(FILES "${PROJECT_SOURCE_DIR}/docs/system-information.md" "${PROJECT_SOURCE_DIR}/docs/models.md"
          DESTINATION "${_kestrova_docdir}" COMPONENT Runtime)
endif()

# The CMake package. A host compiled against 4.x runs against any later 4.y:
# the C interface only ever grows within a major version, and the major
# version is the soname's.
install(EXPORT kestrovaTargets NAMESPACE kestrova:: FILE kestrovaTargets.cmake
        DESTINATION "${KESTROVA_INSTALL_CMAKEDIR}" COMPONENT Development)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/kestrovaConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/kestrovaConfig.cmake"
  INSTALL_DESTINATION "${KESTROVA_INSTALL_CMAKEDIR}")
# The version file refuses a tree of another processor family as well as
# one of another pointer size (cmake/KestrovaPackageVersion.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/KestrovaPackageVersion.cmake")
kestrova_write_package_version_file("${PROJECT_BINARY_DIR}/package/kestrovaConfigVersion.cmake"
                                    "${PROJECT_VERSION}" "${CMAKE_SYSTEM_PROCESSOR}")
install(FILES "${PROJECT_BINARY_DIR}/package/kestrovaConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/kestrovaConfigVersion.cmake"
        DESTINATION "${KESTROVA_INSTALL_CMAKEDIR}" COMPONENT Development)

# kestrova.pc. Its prefix is the one the tree is installed into, which
# 'cmake --install --prefix' may choose after configuring, so the file is
# written at install time. The directories below the prefix are fixed now.
foreach(_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(KESTROVA_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  elseif(_dir STREQUAL "LIBDIR")
    set(KESTROVA_PC_${_dir} "\${exec_prefix}/${CMAKE_INSTALL_${_dir}}")
  else()
    set(KESTROVA_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
#
# A relocatable tree (the release's archives) names no prefix at all: the
# prefix is found from where kestrova.pc lies (pkg-config's ${pcfiledir}),
# so the tree works wherever it is unpacked or moved (KESTROVA_PC_RELOCATABLE,
# at the top of CMakeLists.txt).
set(KESTROVA_PC_PREFIX "@KESTROVA_PC_PREFIX@") # filled in at install time
configure_file("${CMAKE_CURRENT_LIST_DIR}/kestrova.pc.in" "${PROJECT_BINARY_DIR}/package/kestrova.pc.in"
               @ONLY)
if(TARGET kestrova_explain)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/kestrova-explain.pc.in"
                 "${PROJECT_BINARY_DIR}/package/kestrova-explain.pc.in" @ONLY)
  set(_explain_pc "${PROJECT_BINARY_DIR}/package/pc/kestrova-explain.pc")
  set(_explain_pc_code "configure_file(\"${PROJECT_BINARY_DIR}/package/kestrova-explain.pc.in\"
                 \"${_explain_pc}\" @ONLY)")
else()
  set(_explain_pc "")
  set(_explain_pc_code "")
endif()
if(KESTROVA_PC_RELOCATABLE)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    message(FATAL_ERROR "KESTROVA_PC_RELOCATABLE needs relative CMAKE_INSTALL_LIBDIR and INCLUDEDIR")
  endif()
  file(RELATIVE_PATH _pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" _pc_to_prefix "${_pc_to_prefix}")
  set(_pc_prefix "\\\${pcfiledir}/${_pc_to_prefix}")
else()
  set(_pc_prefix "\${CMAKE_INSTALL_PREFIX}")
endif()
install(CODE "
  set(KESTROVA_PC_PREFIX \"${_pc_prefix}\")
  configure_file(\"${PROJECT_BINARY_DIR}/package/kestrova.pc.in\"
                 \"${PROJECT_BINARY_DIR}/package/pc/kestrova.pc\" @ONLY)
  ${_explain_pc_code}
" COMPONENT Development)
install(FILES "${PROJECT_BINARY_DIR}/package/pc/kestrova.pc" ${_explain_pc}
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)

# The tool and its man page.
if(TARGET kestrova_cli)
  install(TARGETS kestrova_cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Tools)

  # Outside the system's own library directories the tool finds the library
  # beside it, relative to where it lies, so the tree can be moved whole.
  # In /usr (the Debian packages) the loader needs no help.
  # KESTROVA_INSTALL_RPATH (top-level CMakeLists.txt) decides.
  set(_rpath "${KESTROVA_INSTALL_RPATH}")
  if(_rpath STREQUAL "AUTO")
    set(_rpath ON)
    foreach(_system IN LISTS CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
      if(_system STREQUAL CMAKE_INSTALL_FULL_LIBDIR)
        set(_rpath OFF)
      endif()
    endforeach()
  endif()
  if(_rpath AND NOT WIN32 AND NOT APPLE)
    file(RELATIVE_PATH _lib_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    set_target_properties(kestrova_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${_lib_from_bin}")
  endif()

  if(NOT WIN32)
    # The page names its release in its title line, so that it reads the
    # same from the tree (man docs/kestrova.1) as installed; the version is
    # the header's, and a page left behind by a new version stops the build
    # here. Man pages are installed compressed, as Debian's policy asks; man
    # reads them so everywhere. -n keeps the name and time out of the file,
    # so it is the same from build to build.
    file(STRINGS "${PROJECT_SOURCE_DIR}/docs/kestrova.1" _man_title REGEX "^\\.TH ")
    if(NOT _man_title MATCHES "\"kestrova ${PROJECT_VERSION}\"")
      message(FATAL_ERROR "docs/kestrova.1 is not the page of kestrova ${PROJECT_VERSION} "
                          "(its title line: ${_man_title}); update its version")
    endif()
    set(_man_page "${PROJECT_BINARY_DIR}/package/kestrova.1")
    configure_file("${PROJECT_SOURCE_DIR}/docs/kestrova.1" "${_man_page}" COPYONLY)
    find_program(KESTROVA_GZIP gzip)
    mark_as_advanced(KESTROVA_GZIP)
    if(KESTROVA_GZIP)
      set(_man "${_man_page}.gz")
      add_custom_command(OUTPUT "${_man}"
        COMMAND "${KESTROVA_GZIP}" -9n -c "${_man_page}" > "${_man}"
        DEPENDS "${_man_page}" VERBATIM)
      add_custom_target(kestrova_man ALL DEPENDS "${_man}")
    else()
      set(_man "${_man_page}")
    endif()
    install(FILES "${_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Tools)

    # Bash completion, where bash-completion looks for it on demand.
    install(FILES "${PROJECT_SOURCE_DIR}/tools/kestrova.bash"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
            RENAME kestrova COMPONENT Tools)
  endif()
endif()

# The packages are kestrova's own build's: a host that takes kestrova in
# with its install rules keeps its own CPack configuration.
if(PROJECT_IS_TOP_LEVEL)
  include(cmake/KestrovaPackaging.cmake)
endif()
