# The project's version where it is written outside the build: the npm
# package (js/package.json).
add_test(NAME version.js_package
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/version/js_package.py
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(version.js_package PROPERTIES SKIP_RETURN_CODE 77)
