# End-to-end tests: run the built zanver and compare its bytes, one CTest
# test per topic (tests/e2e/cases/<topic>.py).
file(GLOB ZANVER_E2E_TOPIC_FILES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/e2e/cases/*.py)
foreach(file IN LISTS ZANVER_E2E_TOPIC_FILES)
  get_filename_component(topic ${file} NAME_WE)
  if(topic STREQUAL "common" OR topic MATCHES "^_")
    continue()
  endif()
  add_test(NAME e2e.${topic}
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/e2e/run_cases.py
                   --topic ${topic} -- $<TARGET_FILE:zanver>)
endforeach()

# The viewing recipes of README.md, run on real outputs of the program.
if(NOT WIN32)
  add_test(NAME viewing.recipes
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/viewing/recipes.py
                   $<TARGET_FILE:zanver> ${PROJECT_SOURCE_DIR}/README.md)
endif()

# Detection in the analysing modes: the plausibility of the byte scan's
# decision, on inputs of other codes that the test makes itself.
zanver_add_pytest(NAME e2e.detect_plausible
                  FILE tests/e2e/test_detect_plausible.py TIMEOUT 120)
