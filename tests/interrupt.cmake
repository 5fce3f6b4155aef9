# What an interrupted run leaves in its output (tests/interrupt/blocks.py).
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
add_test(NAME interrupt.blocks
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/interrupt/blocks.py
                 $<TARGET_FILE:zanver>)
set_tests_properties(interrupt.blocks PROPERTIES TIMEOUT 120)

# The same at every step of the run's thread, through a probe that raises
# the interrupt there (tests/e2e/test_interrupt_steps.py).
add_executable(zanver_write_steps_probe
               ${CMAKE_CURRENT_LIST_DIR}/interrupt/write_steps_probe.cc)
target_link_libraries(zanver_write_steps_probe PRIVATE zanver_program)
zanver_add_pytest(NAME interrupt.steps FILE tests/e2e/test_interrupt_steps.py
                  LABELS slow TIMEOUT 900)
# Ctrl-C wherever the run waits: a FIFO's open, a stalled pipe reader, a
# UTF-8 terminal (tests/e2e/test_interrupt_waits.py).
zanver_add_pytest(NAME interrupt.waits FILE tests/e2e/test_interrupt_waits.py
                  TIMEOUT 300)
# Write failures and write sizes on the run's thread, through the same
# probe (tests/e2e/test_write_failures.py).
zanver_add_pytest(NAME e2e.write_failures FILE tests/e2e/test_write_failures.py
                  TIMEOUT 300)
foreach(name IN ITEMS interrupt.steps interrupt.waits e2e.write_failures)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
               "ZANVER_PROBE=$<TARGET_FILE:zanver_write_steps_probe>")
endforeach()
