# orbshift_fuzz_target(NAME SEEDS FOLDER [ARGS option...] SOURCES source...)
#
# A libFuzzer program NAME (in builds with ORBSHIFT_FUZZ, compiled by clang),
# one of the programs of target fuzz_targets, and a test of label "fuzz" that
# runs it for ORBSHIFT_FUZZ_SECONDS on a corpus of its own in the build tree,
# seeded with the files of FOLDER; ARGS are further libFuzzer options.
add_custom_target(fuzz_targets)
set(ORBSHIFT_FUZZ_SECONDS 60 CACHE STRING "Time each fuzz test runs, in seconds")

function(orbshift_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzz "" "SEEDS" "ARGS;SOURCES")
  add_executable(${name} ${fuzz_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ORBSHIFT_FUZZ_SECONDS} -print_final_stats=1 ${fuzz_ARGS}
            ${corpus} ${fuzz_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
