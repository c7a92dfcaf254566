# Install rules and the Debian package of the Linux build. The layout follows
# the FHS under the install prefix, and the program finds its language files
# relative to its own location (bin/../share/tavrolunde/), so the same tree
# works under /usr, /usr/local or any temporary prefix.
include(GNUInstallDirs)

set(TAVROLUNDE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tavrolunde)

install(TARGETS tavrolunde RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${language_files} DESTINATION ${TAVROLUNDE_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavrolunde.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/src/ui/qt/icons/tavrolunde-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tavrolunde.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrolunde)

# The manual page and the changelog go compressed, as Debian's policy wants
# them; -n keeps the name and time out of the .gz, so a rebuild is identical.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
function(tavrolunde_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
tavrolunde_gzip(${PROJECT_SOURCE_DIR}/packaging/tavrolunde.1 ${packaging_out}/tavrolunde.1.gz)
tavrolunde_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${packaging_out}/changelog.gz)
add_custom_target(packaging_files ALL
  DEPENDS ${packaging_out}/tavrolunde.1.gz ${packaging_out}/changelog.gz)
add_dependencies(tavrolunde packaging_files)

install(FILES ${packaging_out}/tavrolunde.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A native package's changelog is changelog.gz, in Debian's changelog format.
install(FILES ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrolunde)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/tavrolunde.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tavrolunde)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/_tavrolunde
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/net.tavrolunde.Tavrolunde.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrolunde)
set(CPACK_PACKAGE_VENDOR "Tavrolunde")
set(CPACK_PACKAGE_CONTACT "Tavrolunde developers <developers@tavrolunde.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move a browser URL cache between machines through one ZIP file")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrolunde exports the transferable entries of a browser URL cache, with\n"
    "their URLs, headers and times, into one ZIP cache archive, and imports such\n"
    "an archive into another cache (newer entries win), adding the restored pages\n"
    "to the URL history and writing an HTML report of the cached web sites.\n"
    "It has a small Qt window and a console front-end with the same jobs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tavrolunde.net/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (Qt, zlib, minizip, SQLite) become
# dependencies with the versions of this machine's packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds no display server without its platform plugins, which libqt6gui6
# only recommends: an install without recommends would have no window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own buttons and dialogs in the chosen language; the browser for the report.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
