# orbshift_package_flags(COMPILE_VAR LINK_VAR)
#
# Debian's build flags for the package's programs: fortified functions,
# stack protection, relro and bindnow (dpkg-buildflags with every hardening
# feature on). The build type still chooses the optimisation and the debug
# information, so the flags' own -O and -g are left out. dpkg-buildflags
# runs in the source folder, the path its -ffile-prefix-map maps to ".", so
# that the flags are the same wherever cmake runs (a reconfigure from the
# build folder rebuilds nothing).
function(orbshift_package_flags compile_var link_var)
  cmake_path(GET CMAKE_CURRENT_FUNCTION_LIST_DIR PARENT_PATH source)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              dpkg-buildflags --get ${kind}
      WORKING_DIRECTORY ${source}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    set(package_${kind} ${flags})
  endforeach()
  set(${compile_var} ${package_CPPFLAGS} ${package_CXXFLAGS} PARENT_SCOPE)
  set(${link_var} ${package_LDFLAGS} PARENT_SCOPE)
endfunction()
