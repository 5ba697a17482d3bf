# SPDX-License-Identifier: MIT
# kestrova_export_only(target map): the shared library target makes visible
# only the functions that the linker version script map names; everything
# else, including what the static runtime pieces bring along, stays local.
# It leaves no symbol undefined, but under a sanitizer, whose runtime lives
# in the executable, not in the library, so that its symbols are undefined
# here until the program is linked.
function(kestrova_export_only target map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  if(NOT KESTROVA_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()
