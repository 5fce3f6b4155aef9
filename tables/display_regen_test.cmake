# Regenerates the web page's display data from the tables' readings and
# fails on any difference from the committed web/display_data.js.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME tables_display_regenerate
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_display.py
    --check ${CMAKE_CURRENT_LIST_DIR}/../web/display_data.js)
