# Read by cpack before it packs. Without dpkg-shlibdeps (or the file utility, which it needs to
# find the binaries) CPack would still write a .deb, depending only on what Install.cmake lists:
# a package that installs a program whose libraries nothing pulls in. Stop instead, naming the
# Debian packages. Searched on PATH only, as a user's shell would find them.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(missing "")
  foreach(tool_package IN ITEMS "file:file" "dpkg-shlibdeps:dpkg-dev")
    string(REPLACE ":" ";" pair "${tool_package}")
    list(GET pair 0 tool)
    list(GET pair 1 package)
    find_program(found_${tool} ${tool} NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
                 NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)
    if(NOT found_${tool})
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing " " names)
    message(FATAL_ERROR "the Debian package cannot list the libraries it depends on without "
                        "${names}: install with 'sudo apt-get install ${names}' "
                        "(or scripts/install-deps --package) and run cpack again")
  endif()
endif()
