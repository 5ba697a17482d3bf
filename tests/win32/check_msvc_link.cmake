# SPDX-License-Identifier: MIT
# Builds a host (SOURCE: msvc_link_test.c, msvc_link_explain_test.c) for
# the MSVC ABI (clang, lld-link) against an import library (kestrova.lib,
# kestrova_explain.lib) and runs it beside its DLL.
cmake_minimum_required(VERSION 3.25)
if(BITS EQUAL 32)
  set(target i686-pc-windows-msvc)
  set(machine x86)
  set(extra /safeseh)
else()
  set(target x86_64-pc-windows-msvc)
  set(machine x64)
  set(extra "")
endif()
get_filename_component(dll_dir "${DLL}" DIRECTORY)
get_filename_component(dll_name "${DLL}" NAME)
get_filename_component(host "${SOURCE}" NAME_WE)
set(obj "${WORK_DIR}/${host}.obj")
set(exe "${dll_dir}/${host}.exe")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${CLANG}" --target=${target} -ffreestanding -O1 -Wall -Werror
                        "-I${INCLUDE_DIR}" -c "${SOURCE}" -o "${obj}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling for ${target} failed")
endif()
execute_process(COMMAND "${LLD_LINK}" /nologo /entry:test_entry /subsystem:console /nodefaultlib
                        /machine:${machine} ${extra} "${obj}" "${IMPORT_LIBRARY}" "/out:${exe}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking against ${IMPORT_LIBRARY} failed")
endif()
separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${exe}" WORKING_DIRECTORY "${dll_dir}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the MSVC-linked host failed with ${rc}")
endif()
get_filename_component(lib_name "${IMPORT_LIBRARY}" NAME)
message(STATUS "an MSVC-linked host calls ${dll_name} through ${lib_name}")
