# What an interrupted run leaves in its output (tests/interrupt/blocks.py).
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
add_test(NAME interrupt.blocks
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/interrupt/blocks.py
                 $<TARGET_FILE:zanver>)
