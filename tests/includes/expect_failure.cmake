# Runs the include check on TREE with the list LAYERS: it must fail and name
# exactly the faults in EXPECTED.
execute_process(COMMAND ${CHECK} ${TREE} ${LAYERS} RESULT_VARIABLE status ERROR_VARIABLE faults)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with status ${status}, not 1:\n${faults}")
endif()
if(NOT faults STREQUAL expected)
  message(FATAL_ERROR "the check found:\n${faults}\nit should have found:\n${expected}")
endif()
