# What `make install` puts where, and `make deb`: a Debian package of it, for /usr.
include(GNUInstallDirs)
# The manual page and the package's change log go in compressed, as Debian keeps them.
foreach(doc doc/korvelin.1 packaging/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
                     COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${doc} > ${CMAKE_BINARY_DIR}/${name}.gz
                     DEPENDS ${CMAKE_SOURCE_DIR}/${doc} VERBATIM)
  list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(korvelin_docs ALL DEPENDS ${compressed_docs})
add_dependencies(korvelin korvelin_docs)

install(TARGETS korvelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/korvelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES share/bash-completion/completions/korvelin
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KORVELIN developers <dev@korvelin.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "three- and four-player Panzer General II scenarios by e-mail\n"
       "The game's play-by-e-mail mode lists only two-player scenarios. KORVELIN\n"
       "turns a three- or four-player scenario into a two-player one, and after the\n"
       "first turn puts players 3 and 4 back into the saved e-mail game, with the\n"
       "prestige modifiers, the player who moves next and the turn. It is a\n"
       "full-screen text program, and a plain command for scripts.")
include(CPack)
