# SPDX-License-Identifier: MIT
# The Windows build: kestrova.dll and kestrova_explain.dll, each with its
# module-definition file, version resource and import libraries, and the
# install tree a Windows host gets.
#
# Included before any target is made, so that its settings reach every one.

# A Windows program finds its DLLs beside it: the library, the tool and the
# tests all land in one folder, so that they run there as they stand.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

if(MINGW)
  # The C++ runtime, libgcc and winpthread are linked in, so a host needs
  # no DLL of the compiler's next to kestrova.dll.
  add_link_options(-static)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_kestrova_dlltool_machine i386)
else()
  set(_kestrova_dlltool_machine i386:x86-64)
endif()

# CMake finds the toolchain's dlltool along with its compilers.
set(KESTROVA_MINGW_DLLTOOL "${CMAKE_DLLTOOL}")
if(NOT KESTROVA_MINGW_DLLTOOL)
  message(FATAL_ERROR "No dlltool found for ${CMAKE_C_COMPILER}")
endif()

# The import library for MSVC's linker is made from the module-definition
# file. llvm-dlltool writes the short import format of MSVC's own tools;
# GNU dlltool's long format also links, though not into 32-bit images that
# MSVC links with /SAFESEH.
find_program(KESTROVA_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14
             PATHS /usr/lib/llvm-14/bin DOC "Tool that makes kestrova.lib and kestrova_explain.lib")
if(NOT KESTROVA_DLLTOOL)
  set(KESTROVA_DLLTOOL "${KESTROVA_MINGW_DLLTOOL}")
endif()

# kestrova_windows_dll(target DEF file DEF_X86 file RESOURCE file): makes
# target the DLL named as the target (kestrova.dll, kestrova_explain.dll)
# with its module-definition file (DEF for 64-bit, DEF_X86, whose names
# carry the __stdcall decoration, for 32-bit), its version resource and
# its two import libraries.
function(kestrova_windows_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 _dll "" "DEF;DEF_X86;RESOURCE" "")
  set(_name "${target}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_def "${_dll_DEF_X86}")
  else()
    set(_def "${_dll_DEF}")
  endif()
  # Paths are taken relative to the folder of the caller's CMakeLists.txt.
  get_filename_component(_def "${_def}" ABSOLUTE)
  get_filename_component(_resource "${_dll_RESOURCE}" ABSOLUTE)
  # A DLL is found beside the program that loads it: it lands in bin/ with
  # the programs, wherever the target puts the other platforms' library.
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "lib"
                                             RUNTIME_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src/api/dllmain.cpp")

  # The module-definition file alone decides what is exported; the header
  # marks nothing dllexport in the library build, so nothing is exported
  # twice and no helper of the runtime leaks out.
  target_sources(${target} PRIVATE "${_def}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The 32-bit file names the __stdcall functions as decorated (Name@N);
    # the DLL exports them plain.
    target_link_options(${target} PRIVATE "LINKER:--kill-at")
    # The linker's own import library would name the functions plain, as
    # exported, where a caller compiled against the header asks for Name@N:
    # it is made again from the decorated names, each imported by its
    # plain export name.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${KESTROVA_MINGW_DLLTOOL}" -m i386 -k -d "${_def}" -D ${_name}.dll
              -l "$<TARGET_LINKER_FILE_NAME:${target}>"
      WORKING_DIRECTORY "$<TARGET_LINKER_FILE_DIR:${target}>"
      COMMENT "Making the MinGW import library of ${_name}.dll with decorated names"
      VERBATIM)
  endif()
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")

  # The resource compiler gets none of the C++ compile options.
  add_library(${target}_version_resource OBJECT "${_resource}")
  target_include_directories(${target}_version_resource PRIVATE "${PROJECT_SOURCE_DIR}/include")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version_resource>)

  if(KESTROVA_DLLTOOL)
    set(_lib "${PROJECT_BINARY_DIR}/${_name}.lib")
    set(_kill_at "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(_kill_at -k)
    endif()
    add_custom_command(
      OUTPUT "${_lib}"
      COMMAND "${KESTROVA_DLLTOOL}" -m ${_kestrova_dlltool_machine} ${_kill_at}
              -d "${_def}" -D ${_name}.dll -l "${_lib}"
      DEPENDS "${_def}"
      COMMENT "Making the MSVC import library ${_name}.lib"
      VERBATIM)
    add_custom_target(${target}_msvc_import_library ALL DEPENDS "${_lib}")
    set_target_properties(${target} PROPERTIES KESTROVA_MSVC_IMPORT_LIBRARY "${_lib}")
    install(FILES "${_lib}" DESTINATION lib COMPONENT Development)
  endif()

  # The DLL, its MinGW import library and the header are installed with the
  # other platforms' rules (KestrovaInstall.cmake); Windows adds the
  # module-definition file and the MSVC import library.
  install(FILES "${_def}" DESTINATION lib RENAME ${_name}.def COMPONENT Development)
endfunction()
