# How test programs are built and registered with CTest.
#
# On Linux every GoogleTest case becomes a CTest test of its own. In the
# Windows build each program is one CTest test, run under Wine through the
# emulator below and labelled `windows` (listing the cases under Wine first
# would cost a start-up of its own per program).

if(CMAKE_CROSSCOMPILING AND WIN32)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
  endif()
  set(SBX_TESTS_RUN_UNDER_WINE TRUE)
endif()

if(BUILD_TESTING AND SBX_TESTS_RUN_UNDER_WINE)
  # Creates the Wine prefix once, before any test program needs it.
  add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh --prepare)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows)
endif()

# Marks tests that run Windows programs: the `windows` label, and the Wine
# prefix made first.
function(sbx_windows_test_properties)
  if(WIN32)
    set_tests_properties(${ARGN} PROPERTIES LABELS windows)
  endif()
  if(SBX_TESTS_RUN_UNDER_WINE)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()

# sbx_add_test(NAME SOURCES src... [LIBS lib...])
# One test program, linked with GoogleTest, the reference host and the
# module's core; every test program is a host program. Tests run in the
# folder of their CMakeLists.txt in the build tree.
function(sbx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE sbx_test_support hostsim stashbox_core
                        GTest::gtest GTest::gtest_main ${T_LIBS})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    sbx_windows_test_properties(${name})
  else()
    # Test names without the parameter's bytes: those can hold addresses,
    # which change from run to run.
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()
