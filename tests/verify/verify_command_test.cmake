# Runs orbshift-verify on a kept top-ten replay, on one whose entry name is
# forged, on what it cannot read (a FIFO must be refused at once, not waited
# on), each with its reason, on nothing, and on files after "--".
set(work ${WORK}/verify_command)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND mkfifo ${work}/fifo.orbr RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkfifo: status ${status}")
endif()

execute_process(COMMAND ${VERIFIER} ${SEEDS}/top_ten_entry.orbr
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES
   ": type (Unicolor|Quadcolor|SmartMix|AdvancedMix) level (Novice|Expert|Master) moves [0-9]+ .* entry Anonymous\n$")
  message(FATAL_ERROR "a kept entry's replay: status ${status}, output ${out}")
endif()

# A forged entry name's control characters are written out, never sent to
# the terminal as they are.
execute_process(COMMAND ${VERIFIER} ${SEEDS}/forged_name.orbr
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
string(FIND "${out}" " entry Eve\\x1B[2J\\x0A\\x9B\\\\\n" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a forged entry name: status ${status}, output ${out}")
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cases "fifo.orbr|cannot be read: not a regular file\n"
          ".|cannot be read: a folder\n"
          "none.orbr|cannot be read: no such file\n")
if(NOT user STREQUAL "0")  # root reads whatever the mode says
  file(WRITE ${work}/closed.orbr "")
  file(CHMOD ${work}/closed.orbr PERMISSIONS OWNER_WRITE)
  list(APPEND cases "closed.orbr|cannot be read: permission denied\n")
endif()
foreach(case ${cases})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 reason)
  execute_process(COMMAND ${VERIFIER} ${work}/${name} TIMEOUT 20
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 1 OR NOT out MATCHES "${name}: refused: ${reason}")
    message(FATAL_ERROR "${name}: status ${status}, output ${out}")
  endif()
endforeach()

# After "--" a name is a file's, even one that looks like an option; "--"
# alone names none.
file(COPY_FILE ${SEEDS}/top_ten_entry.orbr ${work}/-h)
execute_process(COMMAND ${VERIFIER} -- -h WORKING_DIRECTORY ${work}
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^-h: type .* entry Anonymous\n$")
  message(FATAL_ERROR "a file after --: status ${status}, output ${out}")
endif()
execute_process(COMMAND ${VERIFIER} -- RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "^usage: ")
  message(FATAL_ERROR "-- alone: status ${status}, error ${err}")
endif()
