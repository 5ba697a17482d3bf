# SPDX-License-Identifier: MIT
# Fails unless the library's dynamic symbol table defines exactly the nine
# exported functions.
set(expected
  Kestrova_EnumerateSupportingMode
  Kestrova_FreeFriendlyNameList
  Kestrova_GetDataFilePath
  Kestrova_GetMappingFriendlyName
  Kestrova_GetParamForServer
  Kestrova_GetParamForServerByFriendlyName
  Kestrova_GetVersionInfo
  Kestrova_ParseSysInfo
  Kestrova_SetDataFilePath)
execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+) ([A-Za-z]) ")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
message(STATUS "exactly the nine functions are exported")
