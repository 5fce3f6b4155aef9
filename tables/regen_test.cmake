# Regenerates the conversion tables from tables/data/ and fails on any
# difference from the committed tables/mapping_tables.cc. Building never
# needs Python; the tests do (the top CMakeLists.txt finds it).
add_test(NAME tables_regenerate
  COMMAND ${CMAKE_COMMAND}
    -DPYTHON=${Python3_EXECUTABLE}
    -DGENERATOR=${CMAKE_CURRENT_LIST_DIR}/gen_tables.py
    -DCOMMITTED=${CMAKE_CURRENT_LIST_DIR}/mapping_tables.cc
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/tables/mapping_tables.regenerated.cc
    -P ${CMAKE_CURRENT_LIST_DIR}/regen_check.cmake)
