# Writes NEWS.md as a changelog in Debian's format, the package's
# /usr/share/doc/selkora/changelog.gz once compressed:
#
#   cmake -DNEWS=NEWS.md -DOUTPUT=changelog -DPACKAGE=selkora -DVERSION=2.0
#         "-DMAINTAINER=Name <address>" -P DebianChangelog.cmake
#
# NEWS.md's form: a heading "## VERSION (YYYY-MM-DD)" for each release,
# newest first; under it items "- text", continued on lines indented by two
# blanks. Text above the first heading is the file's introduction. Anything
# else stops the build with the line, as does a newest release that is not
# the project's version.
foreach(var NEWS OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DebianChangelog.cmake: -D${var}= is missing")
  endif()
endforeach()

# "Sun, 20 Dec 2026 00:00:00 +0000" for 2026-12-20 (RFC 5322, as Debian's
# changelog dates are).
function(rfc5322_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "${NEWS}: a date is YYYY-MM-DD, not ${iso}")
  endif()
  set(day_text ${CMAKE_MATCH_3})
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "${NEWS}: no such date: ${iso}")
  endif()
  # Sakamoto's day of the week: 0 is Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# One list element a line: the characters that CMake's lists give a
# meaning to stand in for themselves until the text is written.
file(READ "${NEWS}" text)
string(REPLACE ";" "@semicolon@" text "${text}")
string(REPLACE "[" "@open@" text "${text}")
string(REPLACE "]" "@close@" text "${text}")
string(REPLACE "\\" "@backslash@" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(changelog "")
set(entry_open FALSE)
set(newest "")
set(number 0)

macro(close_entry)
  if(entry_open)
    if(NOT items)
      message(FATAL_ERROR "${NEWS}: release ${entry_version} lists no change")
    endif()
    string(APPEND changelog "${items}\n -- ${MAINTAINER}  ${entry_date}\n")
    set(entry_open FALSE)
  endif()
endmacro()

foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9-]+)\\)$")
    close_entry()
    set(entry_version "${CMAKE_MATCH_1}")
    rfc5322_date("${CMAKE_MATCH_2}" entry_date)
    if(NOT newest)
      set(newest "${entry_version}")
    else()
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "${PACKAGE} (${entry_version}) unstable; urgency=medium\n\n")
    set(items "")
    set(entry_open TRUE)
  elseif(NOT entry_open)
    if(line MATCHES "^##")
      message(FATAL_ERROR "${NEWS}:${number}: not a release heading \"## VERSION (YYYY-MM-DD)\": ${line}")
    endif()
  elseif(line MATCHES "^- (.+)$")
    string(APPEND items "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  ([^ ].*)$" AND items)
    string(APPEND items "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${NEWS}:${number}: neither an item \"- ...\" nor its continuation: ${line}")
  endif()
endforeach()
close_entry()

if(NOT newest)
  message(FATAL_ERROR "${NEWS}: no release heading \"## VERSION (YYYY-MM-DD)\"")
endif()
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "${NEWS}: the newest release is ${newest}, the project's version is ${VERSION}: "
                      "add the release to NEWS.md")
endif()
string(REPLACE "@semicolon@" ";" changelog "${changelog}")
string(REPLACE "@open@" "[" changelog "${changelog}")
string(REPLACE "@close@" "]" changelog "${changelog}")
string(REPLACE "@backslash@" "\\" changelog "${changelog}")
file(WRITE "${OUTPUT}" "${changelog}")
