# SPDX-License-Identifier: MIT
# Warnings every target of the project is built with.
function(kestrova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         $<$<BOOL:${KESTROVA_WERROR}>:-Werror>)
endfunction()
