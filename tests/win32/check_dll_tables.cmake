# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Fails unless kestrova.dll exports exactly the nine functions, by their
# plain names at ordinals 1 to 9 in name order, and imports only from
# system DLLs (no DLL of the compiler's runtime).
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
if(NOT addresses STREQUAL "1;2;3;4;5;6;7;8;9")
  message(FATAL_ERROR "export address table holds ordinals ${addresses}, not 1 to 9")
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
message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")
