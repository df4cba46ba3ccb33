# Each case: a file of module "user" with one line, and whether the check must refuse it. The
# library "wrapped" is refused to "user"; "platform/wrapper/Leaky.h" includes it, "Clean.h" not.
set(cases
  "#include <wrapped/api.h>|refused"
  "  #  include <wrapped/api.h>|refused"
  "#include \"wrapped/api.h\"|refused"
  "#include \"platform/wrapper/Leaky.h\"|refused"
  "#include \"platform/wrapper/Indirect.h\"|refused"
  "#include \"platform/wrapper/Clean.h\"|accepted"
  "#include <otherlib/api.h>|accepted"
  "#include <notwrapped/api.h>|accepted"
  "// #include <wrapped/api.h>|accepted"
)

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/src/platform/wrapper/Leaky.h" "#pragma once\n#include <wrapped/api.h>\n")
file(WRITE "${WORK}/src/platform/wrapper/Indirect.h" "#pragma once\n#include \"platform/wrapper/Leaky.h\"\n")
file(WRITE "${WORK}/src/platform/wrapper/Clean.h" "#pragma once\n#include <QString>\n")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 line)
  list(GET parts 1 expected)
  math(EXPR index "${index} + 1")
  set(dir "${WORK}/src/user${index}")
  file(WRITE "${dir}/User.cpp" "${line}\nint user() { return 0; }\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMODULE=user -DMODULE_DIR=${dir} -DSOURCE_ROOT=${WORK}/src
            "-DREFUSED=^(wrapped/|other\\.h$)" -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got accepted)
  else()
    set(got refused)
    # The message names the file that includes the library.
    if(NOT err MATCHES "user${index}/User.cpp")
      list(APPEND failures "'${line}': the message does not name the file:\n${err}")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failures "'${line}': ${got}, expected ${expected}\n${err}")
  endif()
endforeach()

# The chain through another module's header is shown.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DMODULE=user -DMODULE_DIR=${WORK}/src/user5 -DSOURCE_ROOT=${WORK}/src
          "-DREFUSED=^(wrapped/)" -P ${CHECKER}
  ERROR_VARIABLE err)
if(NOT err MATCHES "User.cpp -> platform/wrapper/Indirect.h -> platform/wrapper/Leaky.h: #include <wrapped/api.h>")
  list(APPEND failures "the chain of headers is not shown:\n${err}")
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
