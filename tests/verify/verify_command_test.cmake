# Runs orbshift-verify on a kept top-ten replay, on one whose entry name is
# forged, on what is not a regular file (a FIFO must be refused at once, not
# waited on) and on nothing.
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

foreach(case "fifo.orbr|cannot be read: not a regular file"
             ".|cannot be read: not a regular file"
             "none.orbr|cannot be read\n")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 reason)
  execute_process(COMMAND ${VERIFIER} ${work}/${name} TIMEOUT 20
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 1 OR NOT out MATCHES "${name}: refused: ${reason}")
    message(FATAL_ERROR "${name}: status ${status}, output ${out}")
  endif()
endforeach()
