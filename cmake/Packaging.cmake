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
install(FILES doc/selkora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB: version from project(), dependencies from the binary.
set(CPACK_PACKAGE_NAME selkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "selkora developers")
set(CPACK_PACKAGE_CONTACT "selkora developers <selkora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen line picker for captured message listings (Shift-JIS)")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
