# SPDX-License-Identifier: MIT
# Every CTest test has a time limit (KESTROVA_TEST_TIMEOUT seconds unless it
# sets its own), so that a test that hangs fails instead of stopping the
# run. GoogleTest cases discovered at test time take the limit through
# gtest_discover_tests(... PROPERTIES TIMEOUT ...).

# kestrova_test_timeouts(): at the end of the calling directory's
# CMakeLists.txt, gives each test added there without a TIMEOUT the default,
# whichever command added it and wherever in the file.
function(kestrova_test_timeouts)
  cmake_language(DEFER CALL _kestrova_apply_test_timeouts)
endfunction()

function(_kestrova_apply_test_timeouts)
  get_directory_property(_tests TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} TIMEOUT _timeout)
    if(NOT _timeout)
      set_tests_properties(${_test} PROPERTIES TIMEOUT ${KESTROVA_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()
