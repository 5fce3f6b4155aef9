# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZANVER_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${ZANVER_MINGW_PREFIX}-g++
             ${ZANVER_MINGW_PREFIX}-g++-posix ${ZANVER_MINGW_PREFIX}-g++-win32
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZANVER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZANVER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run the program under wine, when it is there.
find_program(ZANVER_WINE NAMES wine wine64)
if(ZANVER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANVER_WINE})
endif()
