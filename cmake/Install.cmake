# Installing like any desktop program (binary, manual page, menu entry, icons, AppStream
# metadata) and packing the same files as a Debian package with `cpack -G DEB`.
set(CALDOVAN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(CALDOVAN_PACKAGE caldovan-engine)
set(CALDOVAN_MAINTAINER "The Caldovan Engine developers <caldovan-engine@example.org>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CALDOVAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CALDOVAN_PACKAGE})

include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)
caldovan_read_news(${PROJECT_SOURCE_DIR}/NEWS ${CALDOVAN_PACKAGE} "${CALDOVAN_MAINTAINER}")
set(CALDOVAN_METAINFO ${CMAKE_BINARY_DIR}/data/${CALDOVAN_APP_ID}.metainfo.xml)
configure_file(${CALDOVAN_DATA_DIR}/${CALDOVAN_APP_ID}.metainfo.xml.in ${CALDOVAN_METAINFO} @ONLY)

# Debian wants its documents compressed with gzip -9n: the best ratio and no time stamp.
find_program(CALDOVAN_GZIP gzip REQUIRED)
file(WRITE ${CMAKE_BINARY_DIR}/debian/changelog.Debian.new "${CALDOVAN_DEBIAN_CHANGELOG}")
configure_file(${CMAKE_BINARY_DIR}/debian/changelog.Debian.new
               ${CMAKE_BINARY_DIR}/debian/changelog.Debian COPYONLY)
set(CALDOVAN_MANUAL ${CMAKE_BINARY_DIR}/data/${CALDOVAN_PACKAGE}.1)
configure_file(${CALDOVAN_DATA_DIR}/${CALDOVAN_PACKAGE}.1.in ${CALDOVAN_MANUAL} @ONLY)
set(compressed "")
foreach(file ${CMAKE_BINARY_DIR}/debian/changelog.Debian ${CALDOVAN_MANUAL})
  add_custom_command(OUTPUT ${file}.gz COMMAND ${CALDOVAN_GZIP} -9nkf ${file} DEPENDS ${file}
                     VERBATIM)
  list(APPEND compressed ${file}.gz)
endforeach()
add_custom_target(caldovan_compressed_docs ALL DEPENDS ${compressed})

install(TARGETS caldovan-engine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# Without the compilers' notes of their versions, as Debian's own packages are (dh_strip).
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/caldovan-engine\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT runtime)
install(FILES ${CALDOVAN_DATA_DIR}/${CALDOVAN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
install(FILES ${CALDOVAN_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CALDOVAN_DOC_DIR} RENAME copyright
        COMPONENT runtime)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz DESTINATION ${CALDOVAN_DOC_DIR}
        COMPONENT runtime)
# The window keeps its report hidden; the manual page says where to read it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/report.txt DESTINATION ${CALDOVAN_DOC_DIR}
        COMPONENT runtime)
install(FILES ${CALDOVAN_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(DIRECTORY ${CALDOVAN_DATA_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CALDOVAN_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Caldovan Engine developers")
set(CPACK_PACKAGE_CONTACT "${CALDOVAN_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL https://example.org/caldovan-engine/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian wraps nothing itself: the long description keeps its lines under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "An animated displacer-type hot-air engine, heated by the sun, with the"
  "pressure-volume cycle of its air drawn live beside it: a box between a hot"
  "wall behind glass and a cold wall in shade, an insulating panel moved by"
  "magnetic repulsion, and a membrane that drives a crank."
  "The hot-wall temperature and the membrane volume can be changed while the"
  "engine turns, and the chart shows isotherms, a 10 J calibration square and"
  "the extreme pressures and volumes, for teaching heat engines."
  "The program is in Italian.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Qt and the C++ runtime come from the binary; the window's face comes from fonts-liberation.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
# Said at once, not only when cpack refuses.
find_program(CALDOVAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(CALDOVAN_FILE file)
if(NOT CALDOVAN_DPKG_SHLIBDEPS OR NOT CALDOVAN_FILE)
  message(NOTICE "file or dpkg-dev is missing: the program builds, but cpack -G DEB will stop "
                 "until they are installed (scripts/install-deps --package)")
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.cache/" "/build[^/]*/")

include(CPack)
