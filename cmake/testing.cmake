# sbx_add_test(NAME SOURCES src... [LIBS lib...])
# One test program, linked with GoogleTest, the reference host and the
# module's core; every test program is a host program.
function(sbx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE sbx_test_support hostsim stashbox_core
                        GTest::gtest GTest::gtest_main ${T_LIBS})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60)
endfunction()
