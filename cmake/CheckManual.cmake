# ctest: a manual page formats without a groff warning and names the
# project's version in its title line.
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
# -k: preconv, as man does; -ww: every warning.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${GROFF} -k -t -man -Tutf8 -ww -z "${PAGE}"
  RESULT_VARIABLE status
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not format cleanly:\n${warnings}")
endif()
message("${PAGE}: formats cleanly")
