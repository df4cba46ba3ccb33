# Runs PROGRAM with OPTION and writes what it prints to OUTPUT; fails when the program does.
#   cmake -DPROGRAM=<path> -DOPTION=<argument> -DOUTPUT=<file> -P WriteProgramOutput.cmake
execute_process(COMMAND "${PROGRAM}" "${OPTION}" OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "${PROGRAM} ${OPTION} failed: ${_status}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
