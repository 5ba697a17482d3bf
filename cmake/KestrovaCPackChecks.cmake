# SPDX-License-Identifier: MIT
# Read by cpack for each generator before it packages anything.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "Debian packages install into /usr, with the library in the multiarch "
    "directory; configure the build tree with -DCMAKE_INSTALL_PREFIX=/usr "
    "(this one has ${CPACK_PACKAGING_INSTALL_PREFIX})")
endif()

# Each Debian package takes its synopsis from the first line of its own
# component's description; the project-wide summary would stand in front
# of all three.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
