# Installation and the Debian package.
include(GNUInstallDirs)

install(TARGETS selkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A plain `cmake --install` strips too, not only `--strip`: the debug
# information of the default build type has no place in /usr/bin.
if(CMAKE_STRIP)
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:selkora>\")
    message(STATUS \"Stripping: \${installed}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${installed}\"
                    RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"${CMAKE_STRIP} failed on \${installed}\")
    endif()")
endif()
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
    list(APPEND packed_pages ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  endif()
endforeach()
if(packed_pages)
  add_custom_target(manuals ALL DEPENDS ${packed_pages})
endif()

# cpack -G DEB: version from project(), dependencies from the binary.
set(CPACK_PACKAGE_NAME selkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "selkora developers")
set(CPACK_PACKAGE_CONTACT "selkora developers <selkora@localhost>")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
