# ctest: a manual page names the project's version in its title line, its
# source lines fit 80 columns, it formats without a groff warning and, where
# mandoc is installed, passes `mandoc -T lint` without a warning or error.
#   cmake -DPAGE=doc/selkora.1 -DVERSION=2.0 -P CheckManual.cmake
find_program(GROFF groff)
if(NOT GROFF)
  # Matched by the test's SKIP_REGULAR_EXPRESSION.
  message("[  SKIPPED ] groff is not installed (Debian package groff-base)")
  return()
endif()
file(STRINGS "${PAGE}" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"selkora ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: the title line does not say selkora ${VERSION}: ${title}")
endif()

# Columns of a UTF-8 line: an ASCII byte is one, a character of two or more
# bytes counts as two (the most a terminal gives it).
file(READ "${PAGE}" text)
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\\" "/" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(number 0)
set(too_wide "")
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(LENGTH "${line}" bytes)
  string(REGEX REPLACE "[\t -~]" "" other "${line}")
  string(LENGTH "${other}" other_bytes)
  math(EXPR columns "${bytes} - ${other_bytes} + (${other_bytes} * 2 + 2) / 3")
  if(columns GREATER 80)
    string(APPEND too_wide "  line ${number}: about ${columns} columns\n")
  endif()
endforeach()
if(too_wide)
  message(FATAL_ERROR "${PAGE}: source lines wider than 80 columns:\n${too_wide}")
endif()

# -k: preconv, as man does; -ww: every warning.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${GROFF} -k -t -man -Tutf8 -ww -z "${PAGE}"
  RESULT_VARIABLE status
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not format cleanly:\n${warnings}")
endif()

find_program(MANDOC mandoc)
if(MANDOC)
  execute_process(
    COMMAND ${MANDOC} -T lint -W warning -K utf-8 "${PAGE}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE lint
    ERROR_VARIABLE lint)
  if(NOT status EQUAL 0 OR NOT lint STREQUAL "")
    message(FATAL_ERROR "${PAGE}: mandoc -T lint:\n${lint}")
  endif()
  message("${PAGE}: formats cleanly, mandoc -T lint passes")
else()
  message("${PAGE}: formats cleanly (mandoc is not installed: no mandoc -T lint)")
endif()
