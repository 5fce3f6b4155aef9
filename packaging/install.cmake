# What `cmake --install` puts beside the program, and the packages CPack
# makes from it: a Debian package on Linux (cpack -G DEB), a zip from the
# Windows cross build (cpack -G ZIP).

set(ZANVER_NOTICE_FILES ${CMAKE_CURRENT_LIST_DIR}/NOTICE
    ${PROJECT_SOURCE_DIR}/LICENSE)
set(ZANVER_README_FILES)
if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  list(APPEND ZANVER_README_FILES ${PROJECT_SOURCE_DIR}/README.md)
endif()

# The manual page as installed: zanver.1 with the project's version in its
# title line.
file(READ ${PROJECT_SOURCE_DIR}/zanver.1 ZANVER_MAN_TEXT)
string(REGEX REPLACE "\"zanver [0-9.]+\"" "\"zanver ${PROJECT_VERSION}\""
       ZANVER_MAN_TEXT "${ZANVER_MAN_TEXT}")
set(ZANVER_MAN_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/zanver.1)
file(WRITE ${ZANVER_MAN_SOURCE} "${ZANVER_MAN_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/zanver.1)

if(WIN32)
  # The zip: bin/zanver.exe, with the README, the notice, the licence and
  # the manual page as plain text at its top, named so that Windows opens
  # them as text. groff runs on the build host; its plain form has no time
  # stamp, so the zip is the same from one build to the next.
  install(FILES ${ZANVER_README_FILES} DESTINATION .)
  foreach(notice IN LISTS ZANVER_NOTICE_FILES)
    get_filename_component(notice_name ${notice} NAME)
    install(FILES ${notice} DESTINATION . RENAME ${notice_name}.txt)
  endforeach()
  find_program(ZANVER_GROFF groff)
  if(ZANVER_GROFF)
    set(ZANVER_MANUAL_TEXT ${CMAKE_CURRENT_BINARY_DIR}/zanver-manual.txt)
    add_custom_command(
      OUTPUT ${ZANVER_MANUAL_TEXT}
      COMMAND ${ZANVER_GROFF} -man -Tascii -P-cbou ${ZANVER_MAN_SOURCE}
              > ${ZANVER_MANUAL_TEXT}
      DEPENDS ${ZANVER_MAN_SOURCE}
      VERBATIM)
    add_custom_target(zanver_manual_text ALL DEPENDS ${ZANVER_MANUAL_TEXT})
    install(FILES ${ZANVER_MANUAL_TEXT} DESTINATION .)
  else()
    message(WARNING "groff not found: the zip carries no manual")
  endif()
else()
  # Debian keeps manual pages compressed; gzip -n leaves no time stamp in
  # the file, so the package is the same from one build to the next.
  find_program(ZANVER_GZIP gzip)
  set(ZANVER_MAN_PAGE ${ZANVER_MAN_SOURCE})
  if(ZANVER_GZIP)
    set(ZANVER_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/zanver.1.gz)
    add_custom_command(
      OUTPUT ${ZANVER_MAN_PAGE}
      COMMAND ${ZANVER_GZIP} -9 -n -c ${ZANVER_MAN_SOURCE}
              > ${ZANVER_MAN_PAGE}
      DEPENDS ${ZANVER_MAN_SOURCE}
      VERBATIM)
    add_custom_target(zanver_man_page ALL DEPENDS ${ZANVER_MAN_PAGE})
  endif()
  install(FILES ${ZANVER_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ZANVER_README_FILES} ${ZANVER_NOTICE_FILES}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian looks for the copyright notice, with the licence, under this
  # name.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/NOTICE ZANVER_NOTICE_TEXT)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE ZANVER_LICENSE_TEXT)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
       "${ZANVER_NOTICE_TEXT}\n${ZANVER_LICENSE_TEXT}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(ZANVER_PACKAGE_MAINTAINER
    "ZANVER developers <zanver-dev@users.noreply.invalid>"
    CACHE STRING "Maintainer named in the packages (Name <address>)")

set(CPACK_PACKAGE_NAME zanver)
set(CPACK_PACKAGE_VENDOR "The ZANVER authors")
set(CPACK_PACKAGE_CONTACT "${ZANVER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert plain-text files between BIG5 and Shift-JIS")
set(CPACK_PACKAGE_DESCRIPTION
    "zanver converts plain-text files between BIG5 (Traditional Chinese,\n\
code page 950 with the ETEN extension area) and Shift-JIS as the NEC\n\
PC-98 uses it, character by character through built-in tables. It\n\
detects the input's code or takes a forced direction, handles files in\n\
MS-DOS text mode (CR LF line ends, Ctrl-Z ends the input), can keep 188\n\
hanzi in the PC-98 user-defined area, and pages its output a screen at a\n\
time.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "__pycache__")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zanver-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANVER_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The Depends line is worked out from the program's libraries where
  # dpkg-shlibdeps is there (package dpkg-dev).
  find_program(ZANVER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ZANVER_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

if(ZANVER_LIBRARY AND NOT WIN32)
  # Three Debian packages, by component: zanver (the program, which holds
  # its own copy of the converters), libzanver3 (the shared library) and
  # libzanver-dev (what building against the library needs).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_COMPONENTS_ALL program library dev)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME zanver)
  set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME
      libzanver${ZANVER_LIBRARY_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
      "libzanver, the shared library: BIG5 <-> Shift-JIS (PC-98) conversion\n\
and detection for any program, through a small C interface. It holds no\n\
global state and does no I/O; converters run in parallel threads.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzanver-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEV_DEPENDS library)
  set(CPACK_COMPONENT_DEV_DESCRIPTION
      "libzanver, for building against it: the header zanver.h, the static\n\
library, a pkg-config file (zanver) and a CMake package (find_package(zanver),\n\
target zanver::zanver).")
endif()

include(CPack)
