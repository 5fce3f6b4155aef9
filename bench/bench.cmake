# Benchmarks, built only with -DZANVER_BENCH=ON. Run them all with
# python3 bench/run_bench.py (see bench/README.md).
if(NOT ZANVER_BENCH)
  return()
endif()

if(NOT WIN32)
  # The I/O limit: a plain copy with large reads and 1024-byte writes.
  add_executable(zanver_io_copy ${CMAKE_CURRENT_LIST_DIR}/io_copy.cc)
endif()

find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  message(WARNING "Google Benchmark not found: zanver_micro_bench is not built")
  return()
endif()
add_executable(zanver_micro_bench ${CMAKE_CURRENT_LIST_DIR}/micro_bench.cc)
target_link_libraries(zanver_micro_bench PRIVATE zanver_program
                      benchmark::benchmark)
