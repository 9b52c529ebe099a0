# The desktop install: the game, its video module and assets, a desktop entry, the icon in
# every hicolor size (scripts/make-sprites draws them), AppStream metadata and a man page
# written from the game's own --help. `cpack -G DEB` in a build folder makes the package.
set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
install(FILES ${packaging}/orbitune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/org.orbitune.Orbitune.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${packaging}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Written at install time from the installed build's own --help, so no build needs it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(manpage ${CMAKE_BINARY_DIR}/orbitune.6)
install(CODE "execute_process(COMMAND \"${Python3_EXECUTABLE}\"
  \"${CMAKE_SOURCE_DIR}/cmake/make_manpage.py\" \"$<TARGET_FILE:orbitune>\"
  ${PROJECT_VERSION} \"${manpage}\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME orbitune)
set(CPACK_PACKAGE_VENDOR "Orbitune")
set(CPACK_PACKAGE_CONTACT "Orbitune developers <dev@orbitune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual rhythm game: meet each ring in time with the song")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so dpkg-shlibdeps cannot see it: song analysis needs aubio.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libaubio5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
