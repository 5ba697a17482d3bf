# SPDX-License-Identifier: MIT
# Packages built by CPack from the install components. On Linux: Debian
# packages laid out as Debian lays out a shared library, one package per
# component, built from a tree configured with -DCMAKE_INSTALL_PREFIX=/usr:
#
#   libkestrova4          Runtime: libkestrova.so.4 and libkestrova.so.4.x.y
#   libkestrova-explain1  Explain: libkestrova_explain.so.1 and .so.1.x.y
#   libkestrova-dev       Development, needs exactly the same libkestrova4
#                         and libkestrova-explain1
#   kestrova-tools        Tools, needs exactly the same libkestrova4
#
# Each runtime package is named after its library's soname, so that a later
# major version installs beside it rather than replacing it under the hosts
# that were linked against this one.

# KESTROVA_PACKAGE_CONTACT, _RELEASE and _DATE are options of the build, set
# at the top of CMakeLists.txt.

set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "kestrova")
set(CPACK_PACKAGE_CONTACT "${KESTROVA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Stripped binaries in the packages, their debug information in -dbgsym
# packages (.ddeb) beside them, as Debian ships them. The DEB generator
# strips what it has split off, so CPack itself must not strip first.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/KestrovaCPackChecks.cmake")

set(CPACK_COMPONENTS_ALL Runtime Explain Development)
if(TARGET kestrova_cli)
  list(APPEND CPACK_COMPONENTS_ALL Tools)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()

set(_so "${PROJECT_VERSION_MAJOR}")
set(_deb_version "${PROJECT_VERSION}-${KESTROVA_PACKAGE_RELEASE}")

# One package a component. Each description below begins with its
# package's one-line synopsis.
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The modes of every member are Debian's, set here: not the umask of the
# one who packs, nor the modes that a checkout or an unpacked source
# archive (whose files are group-writable) gave the control files. The
# control files are 0644 (maintainer scripts 0755), the folders 0755; the
# installed files take theirs from install().
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${KESTROVA_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's packages are of the target's architecture (CPack would
# take the build machine's). Their dependencies on the C and C++ runtimes
# come from dpkg-shlibdeps run on the cross-built binaries against that
# architecture's runtime packages, which CPack cannot do itself with the
# machine's own dpkg: the build that makes them (scripts/release.sh) hands
# them in as KESTROVA_DEB_RUNTIME_SHLIBS, KESTROVA_DEB_EXPLAIN_SHLIBS and
# KESTROVA_DEB_TOOLS_SHLIBS.
set(KESTROVA_DEB_RUNTIME_SHLIBS "" CACHE STRING
    "A cross build's libkestrova package: its dependencies, as dpkg-shlibdeps writes them")
set(KESTROVA_DEB_EXPLAIN_SHLIBS "" CACHE STRING
    "A cross build's libkestrova-explain package: its dependencies, as dpkg-shlibdeps writes them")
set(KESTROVA_DEB_TOOLS_SHLIBS "" CACHE STRING
    "A cross build's tools package: its dependencies but the library, as dpkg-shlibdeps writes them")
mark_as_advanced(KESTROVA_DEB_RUNTIME_SHLIBS KESTROVA_DEB_EXPLAIN_SHLIBS KESTROVA_DEB_TOOLS_SHLIBS)
set(_cross_deb OFF)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_cross_deb ON)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  if(KESTROVA_DEB_RUNTIME_SHLIBS)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${KESTROVA_DEB_RUNTIME_SHLIBS}")
  endif()
  if(KESTROVA_DEB_EXPLAIN_SHLIBS)
    set(CPACK_DEBIAN_EXPLAIN_PACKAGE_DEPENDS "${KESTROVA_DEB_EXPLAIN_SHLIBS}")
  endif()
endif()
# The tool's own dependency on the library is written below; this lets
# dpkg-shlibdeps find the library in the build tree for the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libkestrova${_so}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file and an ldconfig trigger. A host built against 4.2.0.2 needs
# at least that version: later 4.x releases keep every export.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg runs ldconfig once after all packages of a run are unpacked; the
# ldconfig call CPack also writes into postinst and postrm is redundant
# but harmless.
# A symbols file (debian/libkestrova4.symbols, installed as the control
# file symbols): each of the nine exports with the first version that has
# it, from which dpkg-shlibdeps writes a host package's dependency. The
# packaging stage holds it to the library's exports with dpkg-gensymbols; a
# new export is a new line with the version that brings it.
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/libkestrova${_so}.symbols"
               "${PROJECT_BINARY_DIR}/package/debian-control/symbols" COPYONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers"
    "${PROJECT_BINARY_DIR}/package/debian-control/symbols")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "video device capability tables and system-information parser\n\
A networked video device's identification string gives its friendly name\n\
and its family's fixed parameters: channel, serial-port and I/O counts,\n\
codec masks and request paths. The library also parses a device's\n\
system-information text into a record. It opens no connection and reads\n\
no file.\n\
.\n\
This package holds the shared library.")

# The explanation library, in a package of its own named after its soname,
# with its own symbols file (debian/libkestrova-explain1.symbols: the three
# exports, held to the library by the packaging stage as the other is), a
# shlibs entry and the same ldconfig trigger.
set(_explain_so 1)
set(CPACK_DEBIAN_EXPLAIN_PACKAGE_NAME "libkestrova-explain${_explain_so}")
set(CPACK_DEBIAN_EXPLAIN_PACKAGE_SECTION libs)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/libkestrova-explain${_explain_so}.symbols"
               "${PROJECT_BINARY_DIR}/package/debian-control-explain/symbols" COPYONLY)
set(CPACK_DEBIAN_EXPLAIN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers"
    "${PROJECT_BINARY_DIR}/package/debian-control-explain/symbols")
set(CPACK_COMPONENT_EXPLAIN_DESCRIPTION
    "video device system-information parser - explanations\n\
What a parse of a video device's system-information text did with each of\n\
its lines (taken, skipped, refused, ignored or altered) and why, with\n\
suggestions for misspelt keys, and why an identification string is or is\n\
not supported, each as a JSON document for the host to log or show.\n\
.\n\
This package holds the shared library.")

# The library and its development files install for several architectures
# at once (cmake/KestrovaDebMultiArch.cmake writes the field, which CPack
# has none of); the tool is one program a machine, and stays Multi-Arch: no.
set(CPACK_KESTROVA_MULTIARCH_SAME "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME}" "${CPACK_DEBIAN_EXPLAIN_PACKAGE_NAME}"
    libkestrova-dev)
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/KestrovaDebMultiArch.cmake")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libkestrova-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libkestrova${_so} (= ${_deb_version}), libkestrova-explain${_explain_so} (= ${_deb_version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "video device capability tables - development files\n\
The files for building hosts against libkestrova${_so} and\n\
libkestrova-explain${_explain_so}: the C headers, the link libraries, the CMake\n\
package (find_package(kestrova)) and the pkg-config files (kestrova.pc,\n\
kestrova-explain.pc).")

# The tool carries its own copy of the library's rules for its
# explanations and refuses to run against another release, so it wants
# exactly the library built from the same sources.
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME "kestrova-tools")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libkestrova${_so} (= ${_deb_version})")
if(_cross_deb AND KESTROVA_DEB_TOOLS_SHLIBS)
  string(APPEND CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ", ${KESTROVA_DEB_TOOLS_SHLIBS}")
endif()
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "video device capability tables - command-line tool\n\
The kestrova command asks libkestrova${_so} what a video device is and how\n\
to address it: the friendly name an identification string maps to, the\n\
family's parameters, the list of supported models, and what a device's\n\
system-information text holds.")

# What Debian's policy asks of every package, in /usr/share/doc/<package>/:
# the licence as a machine-readable copyright file, and the changelog,
# compressed. Only a tree that installs into /usr, the one the packages are
# made from, carries them.
if(CPACK_GENERATOR STREQUAL "DEB" AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  # The copyright file is written from LICENSE: its holder, and the
  # permission text as an indented paragraph with " ." for blank lines.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _license)
  if(NOT _license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...' followed by the permission text")
  endif()
  set(KESTROVA_COPYRIGHT "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" _text)
  string(REPLACE "\n\n" "\n.\n" _text "${_text}")
  string(REPLACE "\n" "\n " _text "${_text}")
  set(KESTROVA_LICENSE_TEXT " ${_text}")
  set(KESTROVA_DEB_VERSION "${_deb_version}")
  set(_debian "${PROJECT_BINARY_DIR}/package/debian")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in" "${_debian}/copyright" @ONLY)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in"
                 "${_debian}/changelog.Debian" @ONLY)
  find_program(KESTROVA_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT "${_debian}/changelog.Debian.gz"
    COMMAND "${KESTROVA_GZIP}" -9n -c "${_debian}/changelog.Debian" > "${_debian}/changelog.Debian.gz"
    DEPENDS "${_debian}/changelog.Debian" VERBATIM)
  add_custom_target(kestrova_debian_changelog ALL DEPENDS "${_debian}/changelog.Debian.gz")

  set(_doc_packages Runtime "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME}"
                    Explain "${CPACK_DEBIAN_EXPLAIN_PACKAGE_NAME}"
                    Development "${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME}")
  if(TARGET kestrova_cli)
    list(APPEND _doc_packages Tools "${CPACK_DEBIAN_TOOLS_PACKAGE_NAME}")
  endif()
  while(_doc_packages)
    list(POP_FRONT _doc_packages _component _package)
    install(FILES "${_debian}/copyright" "${_debian}/changelog.Debian.gz"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}" COMPONENT ${_component})
  endwhile()
  # The lintian tags the packages carry knowingly, each with its reason.
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/libkestrova${_so}.lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides"
          RENAME "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME}" COMPONENT Runtime)
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/libkestrova-explain${_explain_so}.lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides"
          RENAME "${CPACK_DEBIAN_EXPLAIN_PACKAGE_NAME}" COMPONENT Explain)
  if(TARGET kestrova_cli)
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/kestrova-tools.lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides"
            RENAME "${CPACK_DEBIAN_TOOLS_PACKAGE_NAME}" COMPONENT Tools)
  endif()
endif()

include(CPack)
