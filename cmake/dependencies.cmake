# Third-party libraries, all from Debian's packages:
#   GoogleTest (googletest, libgtest-dev, libgmock-dev)  the tests
#   CLI11 (libcli11-dev)                                 the command's arguments
#   nlohmann-json (nlohmann-json3-dev)                   the command's JSON
#   Google Benchmark (libbenchmark-dev)                  the benchmarks
#   msgpack-c (libmsgpack-dev, libmsgpack-cxx-dev)       the benchmarks' yardstick
#   dtl (libdtl-dev)                                     diff's longest common subsequence
#
# For the Windows build GoogleTest is compiled from Debian's source package
# with the cross compiler, and the header-only libraries are copied into an
# include folder of the build tree, so that the cross compiler never sees
# /usr/include as a whole.

set(SBX_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)

# Copies a header-only library's headers (files or folders under
# /usr/include) into the build tree's own include folder.
function(sbx_stage_headers)
  foreach(entry ${ARGN})
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "/usr/include/${entry} is missing; install the Debian package")
    endif()
    file(COPY /usr/include/${entry} DESTINATION ${SBX_THIRD_PARTY_INCLUDE})
  endforeach()
endfunction()

if(CMAKE_CROSSCOMPILING)
  set(SBX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources (Debian package googletest)")
  if(NOT EXISTS ${SBX_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${SBX_GOOGLETEST_SOURCE}; "
                        "install the Debian package googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${SBX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/third_party/googletest
                   EXCLUDE_FROM_ALL SYSTEM)

  sbx_stage_headers(CLI)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${SBX_THIRD_PARTY_INCLUDE})

  sbx_stage_headers(nlohmann)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                             ${SBX_THIRD_PARTY_INCLUDE})

  sbx_stage_headers(dtl)
  add_library(sbx_dtl INTERFACE)
  target_include_directories(sbx_dtl SYSTEM INTERFACE ${SBX_THIRD_PARTY_INCLUDE})

  if(EXISTS /usr/include/msgpack.hpp)
    sbx_stage_headers(msgpack.hpp msgpack)
  endif()
else()
  find_package(GTest REQUIRED)
  find_package(Threads REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json CONFIG REQUIRED)
  if(NOT EXISTS /usr/include/dtl/dtl.hpp)
    message(FATAL_ERROR "/usr/include/dtl/dtl.hpp is missing; install the Debian package libdtl-dev")
  endif()
  add_library(sbx_dtl INTERFACE)
endif()
include(GoogleTest)
# Google Benchmark and msgpack-c are looked for in bench/, which builds
# only on Linux.
