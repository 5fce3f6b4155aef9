# What an interrupted run leaves in its output (tests/interrupt/blocks.py).
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
add_test(NAME interrupt.blocks
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/interrupt/blocks.py
                 $<TARGET_FILE:zanver>)

# The same at every step of the write path, through a probe that raises the
# interrupt there (tests/interrupt/write_steps.py).
add_executable(zanver_write_steps_probe
               ${CMAKE_CURRENT_LIST_DIR}/interrupt/write_steps_probe.cc)
target_link_libraries(zanver_write_steps_probe PRIVATE zanver_program)
add_test(NAME interrupt.write_steps
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/interrupt/write_steps.py
                 $<TARGET_FILE:zanver_write_steps_probe>)
set_tests_properties(interrupt.write_steps PROPERTIES
                     LABELS "interrupt;slow" TIMEOUT 600)

# Large files converted on several threads: the same bytes as on one, and
# the same blocks after an interrupt at every step (tests/parallel/).
foreach(group IN ITEMS SameBytesAsOneThread Interrupt)
  add_test(NAME parallel.${group}
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/parallel/parallel.py
                   $<TARGET_FILE:zanver>
                   $<TARGET_FILE:zanver_write_steps_probe> ${group})
  set_tests_properties(parallel.${group} PROPERTIES
                       LABELS "parallel;slow" TIMEOUT 600)
endforeach()
