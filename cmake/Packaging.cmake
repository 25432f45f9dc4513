# Installation and the Debian package.
include(GNUInstallDirs)

# Stripped by `cmake --install --strip` (CMAKE_INSTALL_DO_STRIP), as CMake
# does it; a plain install keeps the symbols.
install(TARGETS selkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manuals, compressed as Debian ships them (man reads either form).
find_program(SELKORA_GZIP gzip)
foreach(page man1/selkora.1:doc/selkora.1 ja/man1/selkora.1:doc/ja/selkora.1)
  string(REPLACE ":" ";" page "${page}")
  list(GET page 0 installed)
  list(GET page 1 source)
  get_filename_component(dir ${installed} DIRECTORY)
  if(SELKORA_GZIP)
    set(packed ${CMAKE_CURRENT_BINARY_DIR}/man/${installed}.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man/${dir}
      COMMAND ${SELKORA_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${packed}
      DEPENDS ${source}
      COMMENT "Compressing ${source}")
    list(APPEND packed_docs ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  endif()
endforeach()

# The project's address, for bug reports (the manuals' REPORTING BUGS say
# it too), and who makes the package: its Maintainer field and the
# signature of the changelog's entries. A distributor sets their own.
set(SELKORA_UPSTREAM_CONTACT "selkora developers <selkora-devel@lists.example.org>")
set(SELKORA_MAINTAINER "${SELKORA_UPSTREAM_CONTACT}"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")

# /usr/share/doc/selkora: the copyright file in Debian's machine-readable
# format, made from LICENSE, and the changelog in Debian's format, made
# from NEWS.md.
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence_lines)
set(licence_holder "")
set(licence_text "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(licence_holder "${CMAKE_MATCH_1}")
  elseif(licence_holder AND (licence_text OR NOT line STREQUAL ""))
    # Debian's format: the text indented by one blank, an empty line as " .".
    if(line STREQUAL "")
      string(APPEND licence_text " .\n")
    else()
      string(APPEND licence_text " ${line}\n")
    endif()
  endif()
endforeach()
if(NOT licence_holder OR NOT licence_text)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEARS HOLDER\" line followed by the licence's text")
endif()
file(WRITE ${doc_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${SELKORA_UPSTREAM_CONTACT}

Files: *
Copyright: ${licence_holder}
License: Expat

License: Expat
${licence_text}")

install(FILES ${doc_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(SELKORA_GZIP)
  set(changelog ${doc_dir}/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_CURRENT_SOURCE_DIR}/NEWS.md -DOUTPUT=${changelog}
            -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION}
            "-DMAINTAINER=${SELKORA_MAINTAINER}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    COMMAND ${SELKORA_GZIP} -9 -n -f ${changelog}
    DEPENDS NEWS.md cmake/DebianChangelog.cmake
    COMMENT "Writing the Debian changelog from NEWS.md"
    VERBATIM)
  list(APPEND packed_docs ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(STATUS "gzip not found: the manuals are installed uncompressed and the Debian "
                 "changelog is left out (Debian package gzip)")
endif()
if(packed_docs)
  add_custom_target(packed_docs ALL DEPENDS ${packed_docs})
endif()

# cpack -G DEB: version from project(), dependencies from the binary.
set(CPACK_PACKAGE_NAME selkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "selkora developers")
set(CPACK_PACKAGE_CONTACT "${SELKORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELKORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "selkora keeps the lines of a captured message listing that begin with a\n\
message number (1 to 9999) and shows them in a framed full-screen list with\n\
a Japanese interface. The user moves a cursor, marks lines, searches and\n\
sorts; the numbers of the marked lines go to an output file that another\n\
tool reads, and the marked lines are echoed to standard output. A read-all\n\
end writes every number as ranges. Captures are Shift-JIS or UTF-8.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(SELKORA_FILE_UTILITY file)
if(NOT SELKORA_FILE_UTILITY)
  message(STATUS "cpack -G DEB will need the file utility: install the Debian package file "
                 "(tools/install-deps package)")
endif()
# Stripped unless DEB_BUILD_OPTIONS says nostrip, or split into a -dbgsym
# package with -DCPACK_DEBIAN_DEBUGINFO_PACKAGE=ON: cmake/CPackOptions.cmake
# decides when cpack runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(SELKORA_PACKAGE_STATIC "")
foreach(option SELKORA_STATIC_NCURSES SELKORA_STATIC_RUNTIME)
  if(${option})
    list(APPEND SELKORA_PACKAGE_STATIC ${option})
  endif()
endforeach()
configure_file(cmake/CPackOptions.cmake.in CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake)
include(CPack)
