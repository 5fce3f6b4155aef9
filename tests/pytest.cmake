# End-to-end tests written for pytest (tests/e2e/test_*.py and the like),
# each file one CTest test that runs the built zanver.
#
#   zanver_add_pytest(NAME name FILE path [ARGS a...] [LABELS l...]
#                     [ENVIRONMENT VAR=value...] [TIMEOUT s])
#
# path is relative to the source folder; ARGS go to pytest after it. The interpreter is the first of
# Python3_EXECUTABLE and /usr/bin/python3 that has pytest and pexpect
# (Debian: python3-pytest, python3-pexpect).
set(ZANVER_PYTEST_PYTHON "" CACHE FILEPATH
    "Python 3 with pytest and pexpect, for the end-to-end tests")
if(NOT ZANVER_PYTEST_PYTHON)
  foreach(candidate IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import pytest, pexpect"
                    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing EQUAL 0)
      set(ZANVER_PYTEST_PYTHON ${candidate} CACHE FILEPATH
          "Python 3 with pytest and pexpect, for the end-to-end tests" FORCE)
      break()
    endif()
  endforeach()
endif()
if(NOT ZANVER_PYTEST_PYTHON)
  message(FATAL_ERROR "no Python 3 with pytest and pexpect found (Debian: "
                      "python3-pytest, python3-pexpect); install them or "
                      "configure with -DZANVER_TESTS=OFF")
endif()

function(zanver_add_pytest)
  cmake_parse_arguments(T "" "NAME;FILE;TIMEOUT" "ARGS;LABELS;ENVIRONMENT"
                        ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${T_NAME}
           COMMAND ${ZANVER_PYTEST_PYTHON} -m pytest -q -p no:cacheprovider
                   ${PROJECT_SOURCE_DIR}/${T_FILE} ${T_ARGS}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set(environment ZANVER=$<TARGET_FILE:zanver>
      ZANVER_VERSION=${PROJECT_VERSION} PYTHONDONTWRITEBYTECODE=1
      ${T_ENVIRONMENT})
  set(labels e2e ${T_LABELS})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}"
                       TIMEOUT ${T_TIMEOUT} LABELS "${labels}")
endfunction()
