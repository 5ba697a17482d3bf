# SPDX-License-Identifier: MIT
# kestrova.exe and the paths of Windows, run under the emulator (Wine): a
# path is shown with its backslashes as they are, and the wildcards of a
# file operand are expanded as Windows programs expand them, since no shell
# does.
#   cmake -DEMULATOR=... -DTOOL=kestrova.exe -DDLL_DIR=... -DSAMPLE=camera-1ch.txt
#         -DWORK_DIR=... -P check_tool_paths.cmake
separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tk/folder.txt")
foreach(_name b.txt a.txt c.log)
  configure_file("${SAMPLE}" "${WORK_DIR}/tk/${_name}" COPYONLY)
endforeach()

set(failures 0)
# run(STATUS OUT ERR ARGS...): the tool in WORK_DIR, its status and streams.
function(run want_status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "WINEPATH=${DLL_DIR}" ${emulator} "${TOOL}" ${ARGN}
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  if(NOT status EQUAL want_status)
    message(SEND_ERROR "kestrova ${ARGN}: status ${status}, not ${want_status}\n${out}${err}")
  endif()
endfunction()
function(expect text stream)
  string(FIND "${${stream}}" "${text}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${stream} lacks ${text}:\n${${stream}}")
  endif()
endfunction()

# The wildcard: the two texts, in name order; not the log, not the folder.
run(0 parse "tk\\*.txt")
expect("==> tk\\a.txt <==\n" out)
expect("==> tk\\b.txt <==\n" out)
string(FIND "${out}" "tk\\a.txt" a_at)
string(FIND "${out}" "tk\\b.txt" b_at)
if(NOT a_at LESS b_at)
  message(SEND_ERROR "the wildcard's files are not in name order:\n${out}")
endif()
foreach(_other c.log folder.txt)
  string(FIND "${out}${err}" "${_other}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "tk\\*.txt took ${_other}:\n${out}${err}")
  endif()
endforeach()
run(0 parse --json "tk\\?.txt")
expect("{\"input\": \"tk\\\\a.txt\"" out)
# A wildcard that matches nothing is named as it stands, as matching nothing.
run(2 parse "tk\\*.none")
expect("kestrova: cannot read \"tk\\*.none\": no file matches it" err)
# A wildcard in a folder's part is not expanded, as Windows programs do
# not, and the message says so, with a wildcard in the name or without;
# the ? of a \\?\ prefix is none.
run(2 parse "t*\\sub\\x.txt")
expect("kestrova: cannot read \"t*\\sub\\x.txt\": a wildcard (* or ?) is expanded in the file's name alone, not in a folder's" err)
run(2 parse "t?\\*.txt")
expect("kestrova: cannot read \"t?\\*.txt\": a wildcard (* or ?) is expanded in the file's name alone, not in a folder's" err)
run(2 parse "\\\\?\\C:\\tickets\\missing.txt")
expect("kestrova: cannot read \"\\\\?\\C:\\tickets\\missing.txt\": " err)
string(FIND "${err}" "wildcard" at)
if(NOT at EQUAL -1)
  message(SEND_ERROR "the ? of a \\\\?\\ prefix is taken for a wildcard:\n${err}")
endif()
# A path that cannot be read, with its backslashes.
run(2 parse "C:\\tickets\\missing.txt")
expect("kestrova: cannot read \"C:\\tickets\\missing.txt\"" err)
# An identification string is no file: its wildcard stays, and a backslash
# in it is escaped as in any device text.
run(1 map "QN5463\\*")
expect("\"QN5463\\x5c*\" is not a supported device" err)
