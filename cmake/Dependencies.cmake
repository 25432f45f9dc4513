# What selkora needs from the system, found with a configure error that names
# the Debian package to install, not a CMake variable.

# Stops the configure step: what is missing and the package that brings it.
function(selkora_missing what package)
  message(FATAL_ERROR
    "${what} not found.\n"
    "Install the Debian package ${package}:\n"
    "  sudo apt-get install ${package}\n"
    "(tools/install-deps build installs every package the program needs).")
endfunction()

# The terminfo library of ncurses (tinfo) and its header term.h: all of
# ncurses that selkora uses. The archive by default (SELKORA_STATIC_NCURSES),
# the shared library with -DSELKORA_STATIC_NCURSES=OFF.
if(SELKORA_STATIC_NCURSES)
  find_library(SELKORA_TINFO_ARCHIVE NAMES libtinfo.a)
  set(SELKORA_TINFO ${SELKORA_TINFO_ARCHIVE})
else()
  find_library(SELKORA_TINFO_LIBRARY NAMES tinfo)
  set(SELKORA_TINFO ${SELKORA_TINFO_LIBRARY})
endif()
find_path(SELKORA_TERM_H_DIR term.h PATH_SUFFIXES ncursesw ncurses)
if(NOT SELKORA_TINFO OR NOT SELKORA_TERM_H_DIR)
  selkora_missing("The terminfo library of ncurses (libtinfo and term.h)" libncurses-dev)
endif()

# GoogleTest and the tools of the tests: only with BUILD_TESTING.
if(BUILD_TESTING)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR
      "GoogleTest not found: the tests need it (the program does not).\n"
      "Install the Debian package libgtest-dev:\n"
      "  sudo apt-get install libgtest-dev\n"
      "or configure with -DBUILD_TESTING=OFF to build the program alone.")
  endif()
  # Looked for when the tests run, so that a tool installed later counts;
  # a test whose tool is missing reports itself as skipped.
  find_program(SELKORA_TMUX tmux)
  if(NOT SELKORA_TMUX)
    message(WARNING "tmux not found (Debian package tmux): the end-to-end tests will be "
                    "reported as skipped.")
  endif()
endif()
