# End-to-end tests: run the built zanver and compare its bytes, one CTest
# test per topic (tests/e2e/cases/<topic>.py).
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "Python 3 not found: end-to-end tests are not run")
  return()
endif()

set(ZANVER_E2E_TOPICS args usage messages overwrite text_rules dispatch
    convert pager faults console)
foreach(topic IN LISTS ZANVER_E2E_TOPICS)
  add_test(NAME e2e.${topic}
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/e2e/run_cases.py
                   --topic ${topic} -- $<TARGET_FILE:zanver>)
endforeach()
