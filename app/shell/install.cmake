# Installation under any prefix, in the build tree's shape: bin/hourward with its helper in
# lib/hourward/ (agendafetch.cmake installs it), where the program looks for it relative to its own
# folder. Then what the desktop reads: the menu entry, the AppStream listing, the icons, the
# systemd user unit, the manual page and the guides. The QML modules are compiled into the
# program, so nothing QML is installed.

# The date of the release that PROJECT_VERSION names; change the two together (debian/changelog
# names the same release).
set(HOURWARD_RELEASE_DATE 2026-12-14)

set(HOURWARD_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Fixed "bin", not CMAKE_INSTALL_BINDIR: the helper's place is relative to it. The program is
# defined in shell.cmake, which is included after this fragment.
cmake_language(DEFER CALL install TARGETS hourward RUNTIME DESTINATION bin)

# The guides' folder is named after the program, as its help text says.
set(HOURWARD_GUIDES_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/hourward)
# The unit copy that tests check is written from the build; it names the default prefix's guides.
set(HOURWARD_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${HOURWARD_GUIDES_DIR})

# hourward_install_configured(<template> <destination> <file name>)
# Installs a file that names paths under the prefix. It is written when installing, so that
# `cmake --install --prefix` and a DESTDIR install each get their own paths; @HOURWARD_PREFIX@,
# @HOURWARD_BIN_DIR@ and @HOURWARD_DOC_DIR@ are those of the installation.
function(hourward_install_configured template destination name)
  set(written ${CMAKE_BINARY_DIR}/packaging/installed/${name})
  install(CODE "
    set(HOURWARD_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(HOURWARD_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/bin\")
    set(HOURWARD_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${HOURWARD_GUIDES_DIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(HOURWARD_RELEASE_DATE \"${HOURWARD_RELEASE_DATE}\")
    configure_file(\"${template}\" \"${written}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE FILE
      FILES \"${written}\")")
endfunction()

install(FILES ${HOURWARD_PACKAGING_DIR}/dev.hourward.Hourward.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

configure_file(${HOURWARD_PACKAGING_DIR}/dev.hourward.Hourward.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/dev.hourward.Hourward.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dev.hourward.Hourward.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

install(FILES ${HOURWARD_PACKAGING_DIR}/icons/dev.hourward.Hourward.svg
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${HOURWARD_PACKAGING_DIR}/icons/dev.hourward.Hourward-symbolic.svg
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/symbolic/apps)

# systemd looks for user units in lib/systemd/user under /usr and /usr/local, whatever the
# distribution's library folder.
hourward_install_configured(${HOURWARD_PACKAGING_DIR}/dev.hourward.hourward-app.service
  lib/systemd/user dev.hourward.hourward-app.service)

hourward_install_configured(${HOURWARD_PACKAGING_DIR}/hourward.1.in
  ${CMAKE_INSTALL_MANDIR}/man1 hourward.1)

# The guides a user needs.
install(FILES
    ${PROJECT_SOURCE_DIR}/docs/agendafetch.md
    ${PROJECT_SOURCE_DIR}/docs/alert.md
    ${PROJECT_SOURCE_DIR}/docs/calendars.md
    ${PROJECT_SOURCE_DIR}/docs/command-line.md
    ${PROJECT_SOURCE_DIR}/docs/configuration.md
    ${PROJECT_SOURCE_DIR}/docs/server.md
  DESTINATION ${HOURWARD_GUIDES_DIR})

# Installs the build into a temporary prefix and checks the result as the desktop and systemd
# read it, and the installed program's own run from there.
if(HOURWARD_BUILD_TESTS)
  add_test(NAME Install.Staged
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.Staged PROPERTIES TIMEOUT 300)
endif()
