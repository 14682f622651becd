cmake_minimum_required(VERSION 3.25)
# NEWS, which the Debian changelog is made from, is read whole, and a release
# dated no later than the one below it is refused at configure time rather
# than by lintian after the build:
#     cmake -P tests/package/news_test.cmake
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH tests)
cmake_path(GET tests PARENT_PATH source)
string(RANDOM LENGTH 8 unique)
set(work "$ENV{TMPDIR}")
if(NOT work)
  set(work /tmp)
endif()
set(work "${work}/orbshift-news-${unique}")
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/read.cmake
  "include(${source}/cmake/news.cmake)\norbshift_read_news(\${NEWS})\n"
  "message(STATUS \"releases \${NEWS_RELEASES}\")\n")

# `news` read as NEWS: its status and what CMake said.
function(read_news news status output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${news} -P ${work}/read.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(${status} ${result} PARENT_SCOPE)
  set(${output} "${said}" PARENT_SCOPE)
endfunction()

read_news(${source}/NEWS status said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the project's NEWS is refused: ${said}")
endif()

file(WRITE ${work}/NEWS "Changes.\n\n1.0.1 (2027-01-04)\n- A mend.\n\n1.0.0 (2027-01-04)\n- First.\n")
read_news(${work}/NEWS status said)
file(REMOVE_RECURSE ${work})
if(status EQUAL 0 OR NOT said MATCHES "release 1.0.1 \\(2027-01-04\\) must be dated")
  message(FATAL_ERROR "two releases of one day were not refused: ${said}")
endif()
