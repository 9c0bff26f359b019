# Above the module, the programs stand in layers too, each including only
# what lies below it:
#
#   cli, web, python   the front ends: the command, the page's API, the
#                      Python package
#   client             running the module from a program: the session, the
#                      call, the value's forms, the explainer
#   hostsim            the reference host
#
# The command's own headers (cli/) are included only by the command and
# its tests (tests/cli/); no front end includes another.
#
# Run as: cmake -DSOURCE_DIR=<top folder> -P check_front_end_layers.cmake
cmake_minimum_required(VERSION 3.25)

# folder: the top folders it must not include.
set(forbidden_hostsim client cli web python bench fuzz tests)
set(forbidden_client cli web python bench fuzz tests)
set(forbidden_web cli python bench fuzz tests)
set(forbidden_python cli web bench fuzz tests)
set(forbidden_bench cli web python tests)
set(forbidden_fuzz cli web python bench tests)
set(checked hostsim client web python bench fuzz)

set(problems "")
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  if(shown MATCHES "^build" OR shown MATCHES "/node_modules/")
    continue()
  endif()
  string(REGEX REPLACE "/.*$" "" folder "${shown}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      continue()  # a header beside the source
    endif()
    string(REGEX REPLACE "/.*$" "" included_folder "${included}")
    if(included_folder STREQUAL "cli" AND NOT folder STREQUAL "cli"
       AND NOT shown MATCHES "^tests/cli/")
      string(APPEND problems "  ${shown} includes the command's ${included}\n")
    elseif(folder IN_LIST checked AND included_folder IN_LIST forbidden_${folder})
      string(APPEND problems "  ${shown} includes ${included}, which lies above it\n")
    endif()
  endforeach()
endforeach()

# client/ speaks no front end's language: the command's exit statuses and
# streams are the command's own.
file(GLOB_RECURSE client_sources LIST_DIRECTORIES false
     "${SOURCE_DIR}/client/*.h" "${SOURCE_DIR}/client/*.cpp")
foreach(source IN LISTS client_sources)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  file(STRINGS "${source}" lines REGEX "exit_status\\.h|streams\\.h|kExit[A-Z]")
  if(lines)
    string(APPEND problems "  ${shown} speaks of the command's exit statuses or streams\n")
  endif()
endforeach()

# The page's API and the Python extension call the module only through the
# client layer's calls (client/session/module_calls.h): never a method by
# its name, never a session of their own.
file(GLOB python_sources LIST_DIRECTORIES false "${SOURCE_DIR}/python/src/*.h"
     "${SOURCE_DIR}/python/src/*.cpp")
foreach(source IN LISTS python_sources ITEMS "${SOURCE_DIR}/web/stashbox_api.cpp")
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  file(STRINGS "${source}" lines
       REGEX "savePropsToDisk|loadPropsFromDisk|stashBoxGetError|client/session/session\\.h|linked_session\\.h|lingo_driver\\.h")
  if(lines)
    string(APPEND problems "  ${shown} calls the module around the client layer: ${lines}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "a front-end layer includes a folder it must not:\n${problems}")
endif()
message(STATUS "hostsim, client and the front ends each include only what lies below them")
