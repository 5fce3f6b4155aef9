# The web page (web/), with -DZANVER_WEB=ON: the target `web` builds it
# with Emscripten into <build>/web/zanver.html (web/build.sh), and with
# the tests on, two tests labelled "web" check it: the library's API in
# WebAssembly under Node, and the page in the system's Chromium against
# this build's zanver. They need emcc, node, chromium and `npm ci` in web/
# (the CI step `web` installs all of it).
find_program(ZANVER_EMCC emcc REQUIRED)
find_program(ZANVER_NODE node REQUIRED)
set(ZANVER_WEB_OUT ${CMAKE_BINARY_DIR}/web)

# Always run: the Emscripten build inside is incremental.
add_custom_target(web ALL
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build.sh ${ZANVER_WEB_OUT}
  COMMENT "Building the web page with Emscripten"
  VERBATIM)

if(ZANVER_TESTS)
  find_program(ZANVER_CHROMIUM chromium REQUIRED)
  if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/node_modules/playwright-core)
    message(FATAL_ERROR "web tests: run `npm ci` in ${CMAKE_CURRENT_LIST_DIR} first")
  endif()
  set(web_env
    ZANVER_WASM=${ZANVER_WEB_OUT}/zanver.js
    ZANVER_PAGE=${ZANVER_WEB_OUT}/zanver.html
    ZANVER=$<TARGET_FILE:zanver>)
  add_test(NAME web_api
    COMMAND ${ZANVER_NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/api_test.mjs)
  add_test(NAME web_browser
    COMMAND ${ZANVER_NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/browser_test.mjs)
  set_tests_properties(web_api web_browser PROPERTIES
    LABELS web ENVIRONMENT "${web_env}" TIMEOUT 1800)
endif()
