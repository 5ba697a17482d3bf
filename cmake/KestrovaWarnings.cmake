# SPDX-License-Identifier: MIT
# Warnings every target of the project is built with, in the flags of the
# compiler at hand: GCC and clang take -Wall -Wextra -Wpedantic -Wshadow,
# MSVC (and clang-cl) /W4 and, for C++, /permissive-, its conformance mode,
# for hosts that build from source with it. KESTROVA_WERROR makes them
# errors. A compiler of another kind gets no flag it might not know.
function(kestrova_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<COMPILE_LANGUAGE:CXX>:/permissive->
                           $<$<BOOL:${KESTROVA_WERROR}>:/WX>)
  else()
    set(_gnu_style "$<COMPILE_LANG_AND_ID:C,GNU,Clang,AppleClang,IntelLLVM>")
    set(_gnu_style_cxx "$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang,IntelLLVM>")
    target_compile_options(${target} PRIVATE
      "$<$<OR:${_gnu_style},${_gnu_style_cxx}>:-Wall;-Wextra;-Wpedantic;-Wshadow>"
      "$<$<AND:$<OR:${_gnu_style},${_gnu_style_cxx}>,$<BOOL:${KESTROVA_WERROR}>>:-Werror>")
  endif()
endfunction()
