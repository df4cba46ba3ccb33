# Runs PROGRAM with OPTION and writes what it prints to OUTPUT; fails when the program does.
#   cmake -DPROGRAM=<path> -DOPTION=<argument> -DOUTPUT=<file> -P WriteProgramOutput.cmake
# A sanitizer build's program would fail the build on the leak report of Qt's own allocations.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND "${PROGRAM}" "${OPTION}" OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "${PROGRAM} ${OPTION} failed: ${_status}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
