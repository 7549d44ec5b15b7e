# Settings of the browser build, made with Debian's emscripten through emcmake.

# The optimizer that emcc runs at link time is a node script that needs acorn, which Debian keeps
# in its own node modules folder: every compile and link gets NODE_PATH set to it.
find_path(CALDOVAN_NODE_MODULES acorn/package.json
          PATHS /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT CALDOVAN_NODE_MODULES)
  message(FATAL_ERROR "acorn not found: install Debian's node-acorn (scripts/install-deps)")
endif()
set(caldovan_launcher ${CMAKE_COMMAND} -E env NODE_PATH=${CALDOVAN_NODE_MODULES})
set(CMAKE_CXX_COMPILER_LAUNCHER ${caldovan_launcher})
set(CMAKE_CXX_LINKER_LAUNCHER ${caldovan_launcher})

find_program(CALDOVAN_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
