# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Fails unless a DLL of the project, kestrova.dll or kestrova_explain.dll,
# exports exactly its functions, by their plain names at their fixed
# ordinals (nothing else: no decorated name, nothing of the runtime),
# imports only from system DLLs (no DLL of the compiler's runtime), and
# carries its own version resource: the header's version, its file name
# and its description.
#   cmake -DOBJDUMP=... -DWINDRES=... -DVERSION=4.2.0.2 -DLIBRARY=x.dll
#         -P check_dll_tables.cmake
get_filename_component(dll_name "${LIBRARY}" NAME)
if(dll_name STREQUAL "kestrova.dll")
  # The nine functions at ordinals 1 to 9 in name order.
  set(expected_exports
    1=Kestrova_EnumerateSupportingMode
    2=Kestrova_FreeFriendlyNameList
    3=Kestrova_GetDataFilePath
    4=Kestrova_GetMappingFriendlyName
    5=Kestrova_GetParamForServer
    6=Kestrova_GetParamForServerByFriendlyName
    7=Kestrova_GetVersionInfo
    8=Kestrova_ParseSysInfo
    9=Kestrova_SetDataFilePath)
  set(expected_strings
    "FileDescription=Video device capability tables and system-information parser"
    "InternalName=kestrova")
elseif(dll_name STREQUAL "kestrova_explain.dll")
  # The three functions in the order the header declares them.
  set(expected_exports
    1=KestrovaExplain_SysInfo
    2=KestrovaExplain_Id
    3=KestrovaExplain_Free)
  set(expected_strings
    "FileDescription=Explanations of system-information parses and identification strings"
    "InternalName=kestrova_explain")
else()
  message(FATAL_ERROR "no table of exports for ${dll_name}")
endif()
list(APPEND expected_strings "FileVersion=${VERSION}" "OriginalFilename=${dll_name}"
     "ProductName=kestrova" "ProductVersion=${VERSION}")
list(LENGTH expected_exports export_count)
set(expected_addresses "")
foreach(ordinal RANGE 1 ${export_count})
  list(APPEND expected_addresses ${ordinal})
endforeach()
# DLLs that every Windows installation has, in lower case.
set(system_dlls kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")

set(section "")
set(base "")
set(exports "")
set(addresses "")
set(imports "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
    set(base ${CMAKE_MATCH_1})
  elseif(line MATCHES "^Export Address Table --")
    set(section addresses)
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section names)
  elseif(line MATCHES "^[ \t]*$")
    set(section "")
  elseif(section STREQUAL "addresses" AND line MATCHES "\\+base\\[ *([0-9]+)\\]")
    list(APPEND addresses ${CMAKE_MATCH_1})
  elseif(section STREQUAL "names" AND line MATCHES "^[ \t]*\\[ *([0-9]+)\\] (.+)$")
    # objdump shows each name with its index into the address table.
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
    list(APPEND exports "${ordinal}=${CMAKE_MATCH_2}")
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  endif()
endforeach()

list(SORT exports COMPARE NATURAL)
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exported names differ\n  expected: ${expected_exports}\n"
                      "  found:    ${exports}")
endif()
if(NOT addresses STREQUAL expected_addresses)
  message(FATAL_ERROR "export address table holds ordinals ${addresses}, not 1 to ${export_count}")
endif()

set(foreign "")
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls)
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign OR NOT imports)
  message(FATAL_ERROR "imports from ${imports}; not system DLLs: ${foreign}")
endif()

# The version resource, as the resource compiler writes it back from the
# DLL: the fixed part's numbers and the strings of U.S. English.
execute_process(COMMAND "${WINDRES}" -i "${LIBRARY}" -O rc OUTPUT_VARIABLE rc_text
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${LIBRARY}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
foreach(field FILEVERSION PRODUCTVERSION)
  if(NOT rc_text MATCHES "\n[ \t]*${field} ([0-9, ]+)\n" OR NOT CMAKE_MATCH_1 STREQUAL numbers)
    message(FATAL_ERROR "${field} of ${dll_name} is \"${CMAKE_MATCH_1}\", not ${numbers}\n${rc_text}")
  endif()
endforeach()
if(NOT rc_text MATCHES "\n[ \t]*FILETYPE 0x2\n")
  message(FATAL_ERROR "the version resource of ${dll_name} does not name a DLL\n${rc_text}")
endif()
if(NOT rc_text MATCHES "BLOCK \"040904B0\"")
  message(FATAL_ERROR "the version resource of ${dll_name} has no U.S. English strings\n${rc_text}")
endif()
foreach(pair IN LISTS expected_strings)
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} key)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${pair}" ${at} -1 value)
  string(FIND "${rc_text}" "VALUE \"${key}\", \"${value}\"\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the version resource of ${dll_name} lacks ${key} \"${value}\"\n${rc_text}")
  endif()
endforeach()

message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")
message(STATUS "version: ${VERSION} (${dll_name})")
