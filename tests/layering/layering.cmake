# The layers' checks (tests/layering/check_layers.py): the include
# directions of the source tree and io/'s rooms, instruction sets named only
# in the kernel files and the chooser, no writable global in the core
# library's objects and none in the program's but a handler's, no name of
# theirs outside namespace zanver but the C interface,
# and the checker's own test on planted violations.
set(ZANVER_LAYERS ${CMAKE_CURRENT_LIST_DIR}/check_layers.py)
add_test(NAME layering.includes
         COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} includes
                 ${PROJECT_SOURCE_DIR})
add_test(NAME layering.instruction_sets
         COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} instruction-sets
                 ${PROJECT_SOURCE_DIR})
if(CMAKE_NM AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_test(NAME layering.globals
           COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} globals
                   ${CMAKE_NM} $<TARGET_FILE:zanver_core>)
  add_test(NAME layering.names
           COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} names
                   ${CMAKE_NM} $<TARGET_FILE:zanver_core>)
  add_test(NAME layering.self_test
           COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} self-test
                   ${CMAKE_NM} ${CMAKE_CXX_COMPILER})
endif()
# The program's writable globals: only those a signal handler needs
# (program_globals.txt).
if(CMAKE_OBJDUMP AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_test(NAME layering.program_globals
           COMMAND ${Python3_EXECUTABLE} ${ZANVER_LAYERS} program-globals
                   ${CMAKE_OBJDUMP} $<TARGET_FILE:zanver_program>)
  set_tests_properties(layering.program_globals PROPERTIES LABELS layering)
endif()
set_tests_properties(layering.includes layering.instruction_sets
                     PROPERTIES LABELS layering)
if(TEST layering.globals)
  set_tests_properties(layering.globals layering.names layering.self_test
                       PROPERTIES LABELS layering)
endif()
