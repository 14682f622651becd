cmake_minimum_required(VERSION 3.25)
# The package's build flags harden its programs and map the source folder to
# ".", whatever folder cmake runs in (the test runs in the build tree):
#     cmake -P tests/package/flags_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/package_flags.cmake)
orbshift_package_flags(compile link)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH tests)
cmake_path(GET tests PARENT_PATH source)

foreach(flag -fstack-protector-strong -ffile-prefix-map=${source}=.)
  if(NOT flag IN_LIST compile)
    message(FATAL_ERROR "the package's compile flags (${compile}) have no ${flag}")
  endif()
endforeach()
if(NOT compile MATCHES "(^|;)-D_FORTIFY_SOURCE=[23](;|$)")
  message(FATAL_ERROR "the package's compile flags (${compile}) do not fortify functions")
endif()
foreach(flag -Wl,-z,relro -Wl,-z,now)
  if(NOT flag IN_LIST link)
    message(FATAL_ERROR "the package's link flags (${link}) have no ${flag}")
  endif()
endforeach()
