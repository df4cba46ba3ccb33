# One static library per source folder. Sources are picked up by glob so that adding a file to a
# module needs no edit here; each module's own CMakeLists.txt names what it links.
#
#   lumetag_module(NAME <target> [RECURSE] [LIBS <libs>...] [WRAPS <library names>...])
#
# RECURSE takes the sources of the folder's subfolders too (src/app keeps one folder per window).
# The include root is src/, so code includes "catalogue/IKImageItem.h". WRAPS names the
# third-party libraries (declared with lumetag_wrapped_library) the module is the boundary of:
# they are linked privately, so their include folders stay with the module, and no other folder
# may include their headers, directly or through a header of the wrapping module (checked on
# every build by CheckLibraryIncludes.cmake).

#   lumetag_wrapped_library(NAME <name> LINK <targets or libraries>... HEADERS <regex>...)
# HEADERS match the start of the text between an #include's brackets ("taglib/").
function(lumetag_wrapped_library)
  cmake_parse_arguments(L "" "NAME" "LINK;HEADERS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LUMETAG_WRAPPED_LIBRARIES ${L_NAME})
  set_property(GLOBAL PROPERTY LUMETAG_LIBRARY_${L_NAME}_LINK "${L_LINK}")
  set_property(GLOBAL PROPERTY LUMETAG_LIBRARY_${L_NAME}_HEADERS "${L_HEADERS}")
endfunction()

# Adds the include check of the sources in the current folder (the module's and its program's):
# headers of every wrapped library not in `wraps` are refused.
function(_lumetag_check_includes target wraps recurse)
  get_property(_libs GLOBAL PROPERTY LUMETAG_WRAPPED_LIBRARIES)
  set(_refused "")
  foreach(_lib IN LISTS wraps)
    if(NOT _lib IN_LIST _libs)
      message(FATAL_ERROR "${target} wraps ${_lib}, which is no library declared with lumetag_wrapped_library")
    endif()
  endforeach()
  foreach(_lib IN LISTS _libs)
    if(NOT _lib IN_LIST wraps)
      get_property(_headers GLOBAL PROPERTY LUMETAG_LIBRARY_${_lib}_HEADERS)
      list(APPEND _refused ${_headers})
    endif()
  endforeach()
  list(JOIN _refused "|" _regex)
  # Any project header may bring a library in, so every one is a dependency of the check.
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
  set(_glob GLOB)
  if(recurse)
    set(_glob GLOB_RECURSE)
  endif()
  file(${_glob} _own CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DMODULE=${target} -DMODULE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DRECURSE=${recurse}
            -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src "-DREFUSED=^(${_regex})" -DSTAMP=${_stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLibraryIncludes.cmake
    DEPENDS ${_own} ${_headers} ${PROJECT_SOURCE_DIR}/cmake/CheckLibraryIncludes.cmake
    COMMENT "Checking which library headers ${target} includes"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

include(GNUInstallDirs)

function(lumetag_module)
  cmake_parse_arguments(M "RECURSE" "NAME" "LIBS;WRAPS" ${ARGN})
  set(_glob GLOB)
  if(M_RECURSE)
    set(_glob GLOB_RECURSE)
  endif()
  file(${_glob} _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # A folder's main.cpp belongs to its program (lumetag_program), not to its library.
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${M_NAME} STATIC ${_srcs})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  foreach(_lib IN LISTS M_WRAPS)
    get_property(_link GLOBAL PROPERTY LUMETAG_LIBRARY_${_lib}_LINK)
    target_link_libraries(${M_NAME} PRIVATE ${_link})
  endforeach()
  target_compile_options(${M_NAME} PRIVATE -Wall -Wextra)
  _lumetag_check_includes(${M_NAME} "${M_WRAPS}" "${M_RECURSE}")
endfunction()

#   lumetag_program(NAME <target> SOURCES <files>... LIBS <libs>...)
function(lumetag_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  set_target_properties(${P_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install(TARGETS ${P_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# A GoogleTest program; every test case becomes a ctest test with the headless environment.
#   lumetag_test(NAME <name> SOURCES <files>... LIBS <libs>... [BAD_INPUT <suite or suite.test>...])
# BAD_INPUT names the suites (or single tests) that feed broken, truncated, forged or mutated files
# to a parser: they get the label "bad-input", which scripts/sanitize-readers runs under
# AddressSanitizer, and "bad-input:<name>", by which that script finds a name that no longer
# selects any test (a renamed suite would otherwise drop out of the run unseen).
function(lumetag_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;BAD_INPUT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lt_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE LUMETAG_BUILD_DIR="${PROJECT_BINARY_DIR}")
  set(_others "")
  set(_n 0)
  foreach(_name ${T_BAD_INPUT})
    if(_name MATCHES "\\.")
      set(_filter "${_name}:*/${_name}:${_name}/*")
    else()
      set(_filter "${_name}.*:*/${_name}.*")
    endif()
    string(APPEND _others ":${_filter}")
    math(EXPR _n "${_n} + 1")
    _lumetag_discover(${T_NAME} ${_n} "${_filter}" bad-input "bad-input:${_name}")
    set_property(GLOBAL APPEND PROPERTY LUMETAG_BAD_INPUT "${T_NAME} ${_name}")
  endforeach()
  if(T_BAD_INPUT)
    set_property(GLOBAL APPEND PROPERTY LUMETAG_BAD_INPUT_PROGRAMS ${T_NAME})
    string(SUBSTRING "${_others}" 1 -1 _others)
    set(_others "-${_others}")
  endif()
  _lumetag_discover(${T_NAME} 0 "${_others}")
endfunction()

# The tests of one program that a gtest filter selects (all when empty), with labels.
function(_lumetag_discover target n filter)
  set(_list "${target}_TESTS_${n}")
  set(_filter_arg "")
  if(filter)
    set(_filter_arg TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${_filter_arg}
    TEST_LIST ${_list}
    # One variable only: a list here would be split by the discovery script. The time zone and the
    # build folder are set by the tests' main (tests/support/TestMain.cpp).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
  # Labels are set once the tests are known: a list in PROPERTIES would be split the same way.
  if(ARGN)
    set(_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels_${n}.cmake")
    file(WRITE "${_script}" "if(${_list})\n  set_tests_properties(\${${_list}} PROPERTIES LABELS \"${ARGN}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
  endif()
endfunction()

# After every test program: the target that builds the bad-input programs, and the list of the
# names each of them must select (read by scripts/sanitize-readers).
function(lumetag_bad_input_summary)
  get_property(_programs GLOBAL PROPERTY LUMETAG_BAD_INPUT_PROGRAMS)
  get_property(_names GLOBAL PROPERTY LUMETAG_BAD_INPUT)
  add_custom_target(bad-input-tests DEPENDS ${_programs})
  list(JOIN _names "\n" _text)
  file(WRITE ${PROJECT_BINARY_DIR}/bad-input-names.txt "${_text}\n")
endfunction()
