# Every CTest test gets a label and a timeout. Where the code that adds a
# test sets none, this gives the default: the first word of its name as
# the label (e2e.args -> e2e, tables_regenerate -> tables) and
# ZANVER_TEST_TIMEOUT seconds. It runs once the top folder has been read,
# so it covers the tests of every file included there. Tests that take
# more than a few seconds carry the label "slow" where they are added:
# `ctest -LE slow` is the quick suite.
set(ZANVER_TEST_TIMEOUT 60 CACHE STRING
    "Seconds a test may run where it sets no timeout of its own")

function(zanver_test_defaults)
  get_property(tests DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(NOT labels)
      string(REGEX MATCH "^[A-Za-z0-9]+" label ${test})
      set_tests_properties(${test} PROPERTIES LABELS ${label})
    endif()
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${ZANVER_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL zanver_test_defaults)
