# Debian's build flags for the package's programs: fortified functions,
# stack protection, relro and bindnow (dpkg-buildflags with every hardening
# feature on). The build type still chooses the optimisation and the debug
# information, so the flags' own -O and -g are left out.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            dpkg-buildflags --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
  set(package_${kind} ${flags})
endforeach()
add_compile_options(${package_CPPFLAGS} ${package_CXXFLAGS})
add_link_options(${package_LDFLAGS})
message(STATUS "Package flags: ${package_CPPFLAGS} ${package_CXXFLAGS} | ${package_LDFLAGS}")
