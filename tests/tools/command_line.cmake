# One program's answers to --help, -h, --version and a wrong option, as
# every program of the project gives them:
#     cmake -DPROGRAM=path -DNAME=name [-DEXTRA=arguments] -P command_line.cmake
# --help and -h: the usage on standard output, status 0; --version: "NAME
# X.Y.Z", status 0; a wrong option: a line and the usage on standard
# error, nothing on standard output, status 2.
foreach(option --help -h)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: ${NAME}" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${option}: status ${status}, output ${out}, error ${err}")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^${NAME} [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "--version: status ${status}, output ${out}")
endif()
execute_process(COMMAND ${PROGRAM} ${EXTRA} --no-such-option RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "^${NAME}: [^\n]*--no-such-option[^\n]*\nusage: ${NAME}"
   OR NOT out STREQUAL "")
  message(FATAL_ERROR "a wrong option: status ${status}, output ${out}, error ${err}")
endif()
