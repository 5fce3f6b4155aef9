# Fault tests (tests/faults/) and limit tests (tests/limits/) of the built
# zanver, one CTest test per group. Limit tests carry the label "limits"
# (ctest -L limits); they measure memory, so sanitizer builds leave them
# out.
# They use Linux facilities (/proc, tmpfs, signals, setpriv).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(ZANVER_FAULT_GROUPS FullFileSystem Permissions Signals EarlyClosedPipe)
foreach(group IN LISTS ZANVER_FAULT_GROUPS)
  add_test(NAME faults.${group}
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/faults/faults.py
                   $<TARGET_FILE:zanver> ${group})
  set_tests_properties(faults.${group} PROPERTIES LABELS faults
                       SKIP_REGULAR_EXPRESSION "skipped '" TIMEOUT 120)
endforeach()

if(ZANVER_SANITIZE OR ZANVER_FUZZ)
  return()
endif()
# Memory that runs out at each allocation of a run in turn
# (tests/faults/alloc_sweep.py), through a library preloaded into the
# program that makes one allocation fail; the sanitizers' own allocator
# does not let it in, so their builds leave it out.
add_library(zanver_fail_alloc MODULE
            ${CMAKE_CURRENT_LIST_DIR}/faults/fail_alloc.cc)
add_test(NAME faults.AllocationSweep
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_LIST_DIR}/faults/alloc_sweep.py
                 $<TARGET_FILE:zanver> $<TARGET_FILE:zanver_fail_alloc>)
set_tests_properties(faults.AllocationSweep PROPERTIES LABELS faults
                     TIMEOUT 120)
set(ZANVER_LIMIT_GROUPS HugeInput LongLine ManyArguments FileNames)
foreach(group IN LISTS ZANVER_LIMIT_GROUPS)
  add_test(NAME limits.${group}
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_LIST_DIR}/limits/limits.py
                   $<TARGET_FILE:zanver> ${group})
  set_tests_properties(limits.${group} PROPERTIES LABELS limits
                       SKIP_REGULAR_EXPRESSION "skipped '" TIMEOUT 300)
endforeach()
# Gigabytes through the program: tens of seconds.
set_tests_properties(limits.HugeInput PROPERTIES LABELS "limits;slow")
