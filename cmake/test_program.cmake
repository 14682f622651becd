# orbshift_test(NAME SOURCES source... LINKS library... [PREFIX prefix]
#               [DISCOVERY_TIMEOUT seconds] [COST seconds])
#
# A GoogleTest program NAME built from SOURCES, linked with LINKS and
# GoogleTest's main, whose tests CTest finds by running it (their names
# begin with PREFIX when one is given). COST is about what one of its tests
# takes: CTest starts the costly ones first, until it has timed them itself.
function(orbshift_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "PREFIX;DISCOVERY_TIMEOUT;COST" "SOURCES;LINKS")
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LINKS} GTest::gtest_main)
  set(discovery)
  if(test_PREFIX)
    list(APPEND discovery TEST_PREFIX ${test_PREFIX})
  endif()
  if(test_DISCOVERY_TIMEOUT)
    list(APPEND discovery DISCOVERY_TIMEOUT ${test_DISCOVERY_TIMEOUT})
  endif()
  if(test_COST)
    list(APPEND discovery PROPERTIES COST ${test_COST})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()
