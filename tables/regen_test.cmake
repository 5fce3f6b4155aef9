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

# Every cell as the built program writes it, against the system's iconv
# (CP950, CP932) and the lists of tables/data/; skipped (exit 77) where
# iconv lacks those code pages.
if(NOT WIN32)
  add_test(NAME tables_iconv
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/iconv_check.py
            $<TARGET_FILE:zanver>)
  set_tests_properties(tables_iconv PROPERTIES SKIP_RETURN_CODE 77)
endif()
