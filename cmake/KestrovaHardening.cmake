# SPDX-License-Identifier: MIT
# The hardening that distributions and security reviews ask of a shipped
# binary, for every target of the build (KESTROVA_HARDEN, on by default, among the
# options at the top of CMakeLists.txt):
#
#   ELF (GCC, clang)  -fstack-protector-strong, -D_FORTIFY_SOURCE=3 where the
#                     code is optimised (glibc checks nothing at -O0 and
#                     warns) and no sanitizer runs, full RELRO and immediate
#                     binding (-z relro -z now), and -fcf-protection on x86
#   PE (MinGW-w64)    ASLR (--dynamicbase), DEP (--nxcompat) and, on x64,
#                     64-bit ASLR (--high-entropy-va)
#
# The browser page's WebAssembly has none of these notions and gets
# nothing. scripts/stages/90-release.sh holds each released file to them.
if(NOT KESTROVA_HARDEN OR EMSCRIPTEN OR MSVC)
  return()
endif()

if(MINGW)
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_compile_options(-fstack-protector-strong)
  # A sanitizer build checks every access itself, and FORTIFY's checked
  # copies would hide some of them from it.
  if(NOT KESTROVA_SANITIZE)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
