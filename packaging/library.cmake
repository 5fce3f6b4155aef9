# libzanver: the converters, the detector and the tables as a C library
# (include/zanver.h), static and shared, with what other builds need to
# find it: pkg-config files (zanver.pc, zanver-static.pc) and a CMake package
# (find_package(zanver), then link zanver::zanver or zanver::zanver_static).
#
# The shared library exports the functions the header marks ZANVER_API and
# nothing else; its soname carries the major version (libzanver.so.3).
# Components for the packages: "library" (the shared library alone) and
# "dev" (header, static library, the libzanver.so link, pkg-config file,
# CMake package).

# The library's files carry the project's version.
foreach(part MAJOR MINOR PATCH)
  set(ZANVER_LIBRARY_VERSION_${part} ${PROJECT_VERSION_${part}})
endforeach()
set(ZANVER_LIBRARY_VERSION ${PROJECT_VERSION})

# Both are made of the core's objects, compiled once (zanver_core_objects):
# position-independent, and only ZANVER_API functions seen from outside,
# so that a program that puts the static library into a shared object of
# its own does not export the internals either.
set_target_properties(zanver_core_objects PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
if(WIN32)
  # ZANVER_API exports from the DLL.
  target_compile_definitions(zanver_core_objects PRIVATE ZANVER_SHARED_BUILD)
endif()
foreach(kind shared static)
  string(TOUPPER ${kind} KIND)
  set(target zanver_${kind})
  add_library(${target} ${KIND} $<TARGET_OBJECTS:zanver_core_objects>)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME zanver)
endforeach()
set_target_properties(zanver_shared PROPERTIES
  EXPORT_NAME zanver
  VERSION ${ZANVER_LIBRARY_VERSION}
  SOVERSION ${ZANVER_LIBRARY_VERSION_MAJOR})
set_target_properties(zanver_static PROPERTIES EXPORT_NAME zanver_static)
# The static library is C++ inside: a program in C that links it needs the
# C++ runtime too (pkg-config names it in Libs.private).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
  target_link_libraries(zanver_static INTERFACE stdc++ m)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Everything the library uses is in it or in the libraries it names.
  target_link_options(zanver_shared PRIVATE -Wl,--no-undefined)
endif()
# The same names for a build that takes this one in with add_subdirectory.
add_library(zanver::zanver ALIAS zanver_shared)
add_library(zanver::zanver_static ALIAS zanver_static)

install(TARGETS zanver_shared zanver_static EXPORT zanverTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT library NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_BINARY_DIR}/include/zanver.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

if(NOT WIN32)
  # Debian looks for each package's copyright notice in its own folder.
  foreach(component library dev)
    if(component STREQUAL "library")
      set(package libzanver${ZANVER_LIBRARY_VERSION_MAJOR})
    else()
      set(package libzanver-dev)
    endif()
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/NOTICE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            RENAME copyright COMPONENT ${component})
  endforeach()
endif()

# pkg-config: the prefix is found from where zanver.pc lies, so the file
# holds wherever the tree is installed (cmake --install --prefix, DESTDIR).
set(ZANVER_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZANVER_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(ZANVER_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  file(RELATIVE_PATH ZANVER_PC_UP /${ZANVER_PC_DIR} /)
  string(REGEX REPLACE "/$" "" ZANVER_PC_UP "${ZANVER_PC_UP}")
  set(ZANVER_PC_PREFIX "\${pcfiledir}/${ZANVER_PC_UP}")
  set(ZANVER_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZANVER_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
else()
  set(ZANVER_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# Two files: zanver for the shared library (its Libs.private name the C++
# runtime the archive needs, but -lzanver finds the shared library first
# wherever both are), and zanver-static, which names the archive itself,
# so that a program linked with it runs where the shared library is not.
foreach(pc zanver zanver-static)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in
                 ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${ZANVER_PC_DIR}
          COMPONENT dev)
endforeach()

# The CMake package.
include(CMakePackageConfigHelpers)
set(ZANVER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zanver)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zanverConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zanverConfig.cmake
  INSTALL_DESTINATION ${ZANVER_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zanverConfigVersion.cmake
  VERSION ${ZANVER_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(EXPORT zanverTargets NAMESPACE zanver::
        DESTINATION ${ZANVER_CMAKE_DIR} COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/zanverConfig.cmake
              ${PROJECT_BINARY_DIR}/zanverConfigVersion.cmake
        DESTINATION ${ZANVER_CMAKE_DIR} COMPONENT dev)
