# cmake -P script for the tables_regenerate test: runs the generator into the
# build folder, then compares its output with the committed source.
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(
  COMMAND "${PYTHON}" "${GENERATOR}" --out "${OUT}"
  RESULT_VARIABLE gen_result)
if(NOT gen_result EQUAL 0)
  message(FATAL_ERROR "gen_tables.py failed (${gen_result})")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${COMMITTED}"
  RESULT_VARIABLE cmp_result)
if(NOT cmp_result EQUAL 0)
  file(STRINGS "${OUT}" new_lines LIMIT_COUNT 3)
  file(STRINGS "${COMMITTED}" old_lines LIMIT_COUNT 3)
  list(GET new_lines 2 new_readings)
  list(GET old_lines 2 old_readings)
  if(NOT new_readings STREQUAL old_readings)
    message(STATUS "committed: ${old_readings}")
    message(STATUS "this run:  ${new_readings}")
  endif()
  message(FATAL_ERROR
    "${COMMITTED} differs from the regenerated ${OUT}; "
    "run: python3 tables/gen_tables.py --out tables/mapping_tables.cc")
endif()
