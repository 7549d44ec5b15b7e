# The browser page, built beside the desktop program by a build of its own with Debian's
# emscripten, so that the web tests of this build can compare the two cores and drive the page.
find_program(CALDOVAN_EMCMAKE emcmake)
if(CALDOVAN_EMCMAKE)
  set(caldovan_web_default ON)
else()
  set(caldovan_web_default OFF)
endif()
option(CALDOVAN_BUILD_WEB "Build the browser page too (needs Debian's emscripten)"
       ${caldovan_web_default})
if(NOT CALDOVAN_BUILD_WEB)
  return()
endif()
if(NOT CALDOVAN_EMCMAKE)
  message(FATAL_ERROR "emcmake not found: install Debian's emscripten (scripts/install-deps)")
endif()

include(ExternalProject)
set(CALDOVAN_WEB_DIR ${CMAKE_BINARY_DIR}/web)
# The static folder to serve: index.html, the script, the module, pictures and font.
set(CALDOVAN_WEB_SITE ${CALDOVAN_WEB_DIR}/site)
# The same page as one self-contained file.
set(CALDOVAN_WEB_SINGLE_FILE ${CALDOVAN_WEB_DIR}/caldovan-engine.html)
ExternalProject_Add(caldovan_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CALDOVAN_WEB_DIR}
  CONFIGURE_COMMAND ${CALDOVAN_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}
                    -B ${CALDOVAN_WEB_DIR} -DCMAKE_BUILD_TYPE=Release
                    -DCALDOVAN_WERROR=${CALDOVAN_WERROR}
                    -DBUILD_TESTING=${BUILD_TESTING}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
