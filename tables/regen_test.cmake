# Regenerates the conversion tables from tables/data/ and fails on any
# difference from the committed tables/mapping_tables.cc. Registered only
# where a Python 3 interpreter is found; building never needs one.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME tables_regenerate
    COMMAND ${CMAKE_COMMAND}
      -DPYTHON=${Python3_EXECUTABLE}
      -DGENERATOR=${CMAKE_CURRENT_LIST_DIR}/gen_tables.py
      -DCOMMITTED=${CMAKE_CURRENT_LIST_DIR}/mapping_tables.cc
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/tables/mapping_tables.regenerated.cc
      -P ${CMAKE_CURRENT_LIST_DIR}/regen_check.cmake)
else()
  message(STATUS "python3 not found: tables_regenerate test not registered")
endif()
