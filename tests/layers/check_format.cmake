# Every C++ file of the project as the top .clang-format lays it out,
# checked with Debian's clang-format-14, so that no change brings in
# another layout.
#
# Run as: cmake -DSOURCE_DIR=<top folder> -DCLANG_FORMAT=<program> -P check_format.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(checked "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  if(shown MATCHES "^build" OR shown MATCHES "/node_modules/" OR shown MATCHES "^\\.")
    continue()
  endif()
  list(APPEND checked "${source}")
endforeach()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${checked}
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE status ERROR_VARIABLE problems)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${problems}")
  list(LENGTH lines count)
  list(SUBLIST lines 0 20 first)
  list(JOIN first "\n  " shown)
  message(FATAL_ERROR "${count} places are not laid out as .clang-format says "
                      "(clang-format-14 -i FILE mends them):\n  ${shown}")
endif()
message(STATUS "every C++ file is laid out as .clang-format says")
