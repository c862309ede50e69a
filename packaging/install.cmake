# Installation and the Debian package. Included from the top-level CMakeLists.txt.
#
#   cmake --install build --prefix /tmp/stage     an installation to look at
#   scripts/package                               the Debian package (CPack)
#
# Installing copies only what is built: it does not build everything first, so a package needs
# neither the tests nor the benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS somrat somrat-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data files: schema, classifiers, report templates, the user manual with the pictures of
# data/manual/. The folder is read when installing, so a file added to data/ is installed without
# a change here. The program reads them there and keeps the user's files in the user's own folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${SOMRAT_INSTALL_DATADIR})

# The menu entry and its icon: the drawing in SVG and the sizes a menu and a window list ask for.
# The PNG files are made from the SVG with
#   for s in 16 24 32 48 64 128 256; do rsvg-convert -w $s -h $s somrat.svg -o somrat-$s.png; done
set(SOMRAT_ICON_SIZES 16 24 32 48 64 128 256)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/somrat.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/somrat.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${SOMRAT_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/somrat-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME somrat.png)
endforeach()

# The Windows build is installed by its own installer (packaging/windows/somrat.nsi, scripts/windows).
if(WIN32)
  return()
endif()

# The manual page of somrat-cli, made from its --help so that it lists the commands the program has.
set(SOMRAT_MAN_PAGE ${CMAKE_BINARY_DIR}/man/somrat-cli.1.gz)
add_custom_command(
  OUTPUT ${SOMRAT_MAN_PAGE}
  COMMAND sh ${CMAKE_SOURCE_DIR}/packaging/make-manpage $<TARGET_FILE:somrat-cli> ${SOMRAT_MAN_PAGE}
  DEPENDS somrat-cli ${CMAKE_SOURCE_DIR}/packaging/make-manpage
  COMMENT "Making the manual page of somrat-cli from its --help")
add_custom_target(somrat_man ALL DEPENDS ${SOMRAT_MAN_PAGE})
install(FILES ${SOMRAT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: somrat_<version>_<arch>.deb, the libraries it needs found by dpkg-shlibdeps.
# Qt loads the SQLite driver as a plugin and the toolbar icons come from the Tango theme: neither
# shows up as a linked library, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME somrat)
set(CPACK_PACKAGE_VERSION ${SOMRAT_FULL_VERSION})
set(CPACK_PACKAGE_CONTACT "Somrat developers <somrat@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Перечень льготных профессий и поименный список работников")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Сомрат готовит Перечень рабочих мест, профессий и должностей, занятость на которых дает право на "
    "досрочное пенсионное обеспечение, и поименный список работников с их периодами работы: проверяет "
    "данные по правилам льготных оснований, хранит Перечни в базе данных, сохраняет и загружает "
    "XML-файл Перечня, печатает отчеты. Оконная программа somrat и консольная somrat-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, tango-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, qt6-translations-l10n, xdg-utils")
include(CPack)
