# libFuzzer targets (configure with -DZANVER_FUZZ=ON
# -DCMAKE_CXX_COMPILER=clang++). The library and the program's code get the
# coverage instrumentation and the sanitizers; each target links the
# fuzzer's main.
# tests/fuzz/run_fuzz.sh builds and runs them for a bounded time.
set(ZANVER_FUZZ_TARGETS detect_code big5_to_sjis sjis_to_big5 arg_scan
    round_trip api_stream api_detect api_open api_converter api_detector
    api_buffers api_screen)

if(NOT ZANVER_FUZZ)
  # Without libFuzzer: each target's committed corpus (seeds and past
  # findings) replayed through a plain main (replay_main.cc), so that every
  # test run checks the targets' properties on those inputs.
  if(ZANVER_TESTS)
    foreach(name IN LISTS ZANVER_FUZZ_TARGETS)
      add_executable(fuzz_replay_${name}
                     ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cc
                     ${CMAKE_CURRENT_LIST_DIR}/replay_main.cc)
      target_link_libraries(fuzz_replay_${name} PRIVATE zanver_program)
      # The api targets call the deprecated version 2 calls too.
      target_compile_definitions(fuzz_replay_${name} PRIVATE
                                 ZANVER_DISABLE_DEPRECATE_WARNINGS)
      add_test(NAME fuzz.${name}.replay
               COMMAND fuzz_replay_${name}
                       ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
      set_tests_properties(fuzz.${name}.replay PROPERTIES LABELS fuzz)
    endforeach()
  endif()
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZANVER_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
endif()

set(ZANVER_FUZZ_SANITIZERS address,undefined)
foreach(lib IN ITEMS zanver_core_objects zanver_program)
  target_compile_options(${lib} PRIVATE
    -fsanitize=fuzzer-no-link,${ZANVER_FUZZ_SANITIZERS}
    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  # Whatever links the instrumented code needs the sanitizer runtimes.
  target_link_options(${lib} INTERFACE -fsanitize=${ZANVER_FUZZ_SANITIZERS})
endforeach()

foreach(name IN LISTS ZANVER_FUZZ_TARGETS)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cc)
  target_link_libraries(fuzz_${name} PRIVATE zanver_program)
  target_compile_definitions(fuzz_${name} PRIVATE
                             ZANVER_DISABLE_DEPRECATE_WARNINGS)
  target_compile_options(fuzz_${name} PRIVATE
    -fsanitize=fuzzer,${ZANVER_FUZZ_SANITIZERS}
    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  target_link_options(fuzz_${name} PRIVATE
    -fsanitize=fuzzer,${ZANVER_FUZZ_SANITIZERS})
  # Every input of the committed corpus (seeds and past findings) is run
  # once as a regression test.
  if(ZANVER_TESTS)
    add_test(NAME fuzz.${name}.corpus
             COMMAND fuzz_${name} -runs=0
                     ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
    set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS fuzz)
  endif()
endforeach()
