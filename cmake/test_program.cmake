# orbshift_test(NAME SOURCES source... LINKS library... [PREFIX prefix]
#               [DISCOVERY_TIMEOUT seconds])
#
# A GoogleTest program NAME built from SOURCES, linked with LINKS and
# GoogleTest's main, whose tests CTest finds by running it (their names
# begin with PREFIX when one is given).
function(orbshift_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "PREFIX;DISCOVERY_TIMEOUT" "SOURCES;LINKS")
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LINKS} GTest::gtest_main)
  set(discovery)
  if(test_PREFIX)
    list(APPEND discovery TEST_PREFIX ${test_PREFIX})
  endif()
  if(test_DISCOVERY_TIMEOUT)
    list(APPEND discovery DISCOVERY_TIMEOUT ${test_DISCOVERY_TIMEOUT})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()
