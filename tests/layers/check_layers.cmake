# The folders stand in layers; each includes only the folders below it, so
# that the include graph has no cycle. The module's own, bottom to top:
#
#   module      the exports, the class table, both interface objects, Call
#   persist     save and load, the value writer and reader, the symbol table
#   location    file name and options to a host file2 bound to a path
#   context     the services context, result codes and their messages
#   host        our declarations of the host's objects and services
#
# Above the module, each with the folders (and single headers) it may use:
#
#   hostsim     the reference host: valuetext and the module's folders
#   valuetext   the value text: host, and the format's table of record
#               kinds (persist/saved_value_format.h), never the host that
#               uses it
#
# Run as: cmake -DSOURCE_DIR=<top folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers host context location persist module)

set(problems "")

# Adds to `problems` each include in `folder` of a folder not in
# `allowed_folders` and a header not in `allowed_headers`. Includes without
# a folder name a header beside the source.
function(check_folder folder allowed_folders allowed_headers)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(NOT included MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" included_folder "${included}")
      if(NOT included_folder IN_LIST allowed_folders AND NOT included IN_LIST allowed_headers)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        string(APPEND problems "  ${shown} includes ${included}\n")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

list(LENGTH layers layer_count)
math(EXPR last "${layer_count} - 1")
foreach(position RANGE ${last})
  list(GET layers ${position} folder)
  # The folders this one may include: itself and those below it.
  list(SUBLIST layers 0 ${position} allowed)
  list(APPEND allowed ${folder})
  check_folder(${folder} "${allowed}" "")
endforeach()

check_folder(valuetext "valuetext;host" "persist/saved_value_format.h")
check_folder(hostsim "hostsim;valuetext;${layers}" "")

if(problems)
  message(FATAL_ERROR "a folder includes a folder that is not below it:\n${problems}")
endif()
message(STATUS "layers ${layers}, valuetext, hostsim: each includes only those below it")
