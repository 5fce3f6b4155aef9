# The calls kept from version 2 warn where a program calls one, and the
# macro that silences them does (tests/api/deprecated_test.py): with the
# GCC or Clang the build uses, as C++, and with cc as C where there is one.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_test(NAME api.deprecated_calls_warn
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/deprecated_test.py
                   ${CMAKE_CXX_COMPILER} ${PROJECT_BINARY_DIR}/include
                   ${PROJECT_SOURCE_DIR}/include)
  set_tests_properties(api.deprecated_calls_warn PROPERTIES LABELS api)
endif()
