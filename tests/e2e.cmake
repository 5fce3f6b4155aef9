# End-to-end tests: run the built zanver and compare its bytes. The cases
# are data (tests/e2e/cases/<topic>.py), run by tests/e2e/test_cases.py;
# one CTest test per topic.
set(ZANVER_E2E_TOPICS args console convert dispatch faults messages
    overwrite pager pipes standard_streams text_rules usage utf8)
foreach(topic IN LISTS ZANVER_E2E_TOPICS)
  zanver_add_pytest(NAME e2e.${topic} FILE tests/e2e/test_cases.py
                    ARGS --topic ${topic})
endforeach()
# That every topic's file is named above.
string(REPLACE ";" "," ZANVER_E2E_TOPIC_TEXT "${ZANVER_E2E_TOPICS}")
zanver_add_pytest(NAME e2e.topics FILE tests/e2e/test_topics.py
                  ENVIRONMENT ZANVER_E2E_TOPICS=${ZANVER_E2E_TOPIC_TEXT}
                  TIMEOUT 30)

# The viewing recipes of README.md, run on real outputs of the program.
if(NOT WIN32)
  add_test(NAME viewing.recipes
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/viewing/recipes.py
                   $<TARGET_FILE:zanver> ${PROJECT_SOURCE_DIR}/README.md)
endif()

# Terminal sessions in pseudo-terminals (pexpect); they read /proc.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  zanver_add_pytest(NAME e2e.pager_stop FILE tests/e2e/test_pager_stop.py
                    LABELS slow TIMEOUT 180)
  zanver_add_pytest(NAME e2e.screen FILE tests/e2e/test_screen.py
                    TIMEOUT 120)
endif()

# README's folder recipe run as written, and the zip it names.
if(NOT WIN32)
  zanver_add_pytest(NAME e2e.readme FILE tests/e2e/test_readme.py TIMEOUT 60)
endif()

# The reading and writing pipeline: outputs at every buffer size, full
# disks and TMPDIRs, an input rewritten during the run.
zanver_add_pytest(NAME e2e.pipeline FILE tests/e2e/test_pipeline.py
                  LABELS slow TIMEOUT 600)
# Detection in the analysing modes: the plausibility of the byte scan's
# decision, on inputs of other codes that the test makes itself.
zanver_add_pytest(NAME e2e.detect_plausible
                  FILE tests/e2e/test_detect_plausible.py TIMEOUT 120)
# The level 1 test, the other code as a second choice, UTF-16 and 0x00
# bytes copied byte for byte, texts of ours in other codes, and -v.
zanver_add_pytest(NAME e2e.detect_levels
                  FILE tests/e2e/test_detect_levels.py TIMEOUT 180)
# --help: every option and the exit codes.
zanver_add_pytest(NAME e2e.help FILE tests/e2e/test_help.py)

# Real text into UTF-8 against Python's codecs, and back.
if(NOT WIN32)
  zanver_add_pytest(NAME e2e.utf8_codecs FILE tests/e2e/test_utf8_codecs.py
                    TIMEOUT 120)
endif()
