# Fails when a module's sources reach a third-party library's headers that the module does not
# wrap, directly or through a header of another module. The system include folders hold every
# library's headers, so the compiler alone would not notice.
#
#   cmake -DMODULE=<name> -DMODULE_DIR=<folder> -DSOURCE_ROOT=<src folder> -DREFUSED=<regex>
#         [-DRECURSE=ON] [-DSTAMP=<file touched on success>] -P CheckLibraryIncludes.cmake
#
# Every .cpp and .h in MODULE_DIR (and its subfolders with RECURSE) is read. REFUSED matches the text between the brackets
# of an #include that the module may not have (e.g. "^(taglib/|exiv2/)").

foreach(_var MODULE MODULE_DIR SOURCE_ROOT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "CheckLibraryIncludes: ${_var} is not set")
  endif()
endforeach()

set(_checking OFF)
if(DEFINED REFUSED AND NOT REFUSED STREQUAL "" AND NOT REFUSED STREQUAL "^()")
  set(_checking ON)
endif()
set(_visited "")
set(_problems "")

# Scans one file; recurses into the project headers it includes (quoted includes found under
# SOURCE_ROOT). `via` is the chain of headers that led here, for the message.
function(_scan file via)
  list(FIND _visited "${file}" _seen)
  if(NOT _seen EQUAL -1)
    return()
  endif()
  list(APPEND _visited "${file}")
  set(_visited "${_visited}" PARENT_SCOPE)
  file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(_kind "${CMAKE_MATCH_1}")
    set(_header "${CMAKE_MATCH_2}")
    if(_checking AND _header MATCHES "${REFUSED}")
      file(RELATIVE_PATH _shown "${SOURCE_ROOT}" "${file}")
      string(STRIP "${_line}" _line)
      list(APPEND _problems "${via}${_shown}: ${_line}")
    elseif(_kind STREQUAL "\"" AND EXISTS "${SOURCE_ROOT}/${_header}")
      file(RELATIVE_PATH _shown "${SOURCE_ROOT}" "${file}")
      _scan("${SOURCE_ROOT}/${_header}" "${via}${_shown} -> ")
    endif()
  endforeach()
  set(_visited "${_visited}" PARENT_SCOPE)
  set(_problems "${_problems}" PARENT_SCOPE)
endfunction()

set(_glob GLOB)
if(RECURSE)
  set(_glob GLOB_RECURSE)
endif()
file(${_glob} _sources "${MODULE_DIR}/*.cpp" "${MODULE_DIR}/*.h")
foreach(_source IN LISTS _sources)
  _scan("${_source}" "")
endforeach()

if(_problems)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR
    "${MODULE} includes headers of a library it does not wrap (only the platform module that "
    "links a library privately may include it; use that module's own interface):\n  ${_text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
