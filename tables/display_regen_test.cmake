# Regenerates the web page's display data from the tables' readings and
# fails on any difference from the committed web/display_data.js.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME tables_display_regenerate
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_display.py
    --check ${CMAKE_CURRENT_LIST_DIR}/../web/display_data.js)

# The same readings as the program's screen data, against the committed
# tables/display_chars.cc.
add_test(NAME tables_display_chars_regenerate
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_display.py
    --check-cc ${CMAKE_CURRENT_LIST_DIR}/display_chars.cc)

# The inverse of those readings, code point to cell, against the committed
# tables/unicode_tables.cc.
add_test(NAME tables_unicode_regenerate
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_unicode.py
    --check ${CMAKE_CURRENT_LIST_DIR}/unicode_tables.cc)

# README's counts of where those readings differ from Python's codecs and
# the system's iconv (CP950, CP932); skipped (exit 77) where iconv lacks
# them.
if(NOT WIN32)
  add_test(NAME tables_compare_readings
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/compare_readings.py
      --check ${CMAKE_CURRENT_LIST_DIR}/../README.md)
  set_tests_properties(tables_compare_readings PROPERTIES SKIP_RETURN_CODE 77)
endif()
