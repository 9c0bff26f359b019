# The module's folders stand in layers; each includes only the folders
# below it, so that the include graph has no cycle:
#
#   module      the exports, the class table, both interface objects, Call
#   persist     save and load, the value writer and reader, the symbol table
#   location    file name and options to a host file2 bound to a path
#   scripting   the services context, result codes and their messages
#   host        our declarations of the host's objects and services
#
# Run as: cmake -DSOURCE_DIR=<top folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers host scripting location persist module)

set(problems "")
list(LENGTH layers layer_count)
math(EXPR last "${layer_count} - 1")
foreach(position RANGE ${last})
  list(GET layers ${position} folder)
  # The folders this one may include: itself and those below it.
  list(SUBLIST layers 0 ${position} allowed)
  list(APPEND allowed ${folder})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(NOT included MATCHES "/")
        continue()  # a header beside the source
      endif()
      string(REGEX REPLACE "/.*$" "" included_folder "${included}")
      if(NOT included_folder IN_LIST allowed)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        string(APPEND problems "  ${shown} includes ${included}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "a module folder includes a folder that is not below it:\n${problems}")
endif()
message(STATUS "layers ${layers}: each includes only those below it")
