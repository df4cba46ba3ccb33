# One static library per source folder. Sources are picked up by glob so that adding a file to a
# module needs no edit here; each module's own CMakeLists.txt names what it links.
#
#   lumetag_module(NAME <target> [RECURSE] [LIBS <libs>...] [PRIVATE_LIBS <libs>...])
#
# PRIVATE_LIBS are the third-party libraries the module wraps: their include folders stay with
# the module, so users of the module see only its own headers.
# RECURSE takes the sources of the folder's subfolders too (src/app keeps one folder per window).
# The include root is src/, so code includes "catalogue/IKImageItem.h".
function(lumetag_module)
  cmake_parse_arguments(M "RECURSE" "NAME" "LIBS;PRIVATE_LIBS" ${ARGN})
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
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  target_compile_options(${M_NAME} PRIVATE -Wall -Wextra)
endfunction()

#   lumetag_program(NAME <target> SOURCES <files>... LIBS <libs>...)
function(lumetag_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  set_target_properties(${P_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# A GoogleTest program; every test case becomes a ctest test with the headless environment.
#   lumetag_test(NAME <name> SOURCES <files>... LIBS <libs>...)
function(lumetag_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lt_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE LUMETAG_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: a list here would be split by the discovery script. The time zone and the
    # build folder are set by the tests' main (tests/support/TestMain.cpp).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
