# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# tests run under qemu-aarch64 (qemu-user) when it is there:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZANVER_ARM64_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${ZANVER_ARM64_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZANVER_ARM64_PREFIX}-g++ REQUIRED)

# Where the target's libraries are; CMAKE_PREFIX_PATH may add more (a
# GoogleTest built for it).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZANVER_ARM64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZANVER_QEMU_ARM64 NAMES qemu-aarch64 qemu-aarch64-static)
if(ZANVER_QEMU_ARM64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANVER_QEMU_ARM64} -L
                                    /usr/${ZANVER_ARM64_PREFIX})
endif()
