# Programs for the Windows tests that run under wine
# (tests/windows/console_under_wine.py).
if(WIN32)
  add_executable(zanver_interrupt_probe
                 ${CMAKE_CURRENT_LIST_DIR}/interrupt_probe.cc)
  target_link_libraries(zanver_interrupt_probe PRIVATE zanver_program)
  if(MINGW)
    target_link_options(zanver_interrupt_probe PRIVATE -static)
  endif()
endif()
