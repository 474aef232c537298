# What the server's package installs besides the program: the systemd system unit, the default
# settings, the manual page. Written at configure time for the configured prefix.
set(HOURWARD_SERVER_BIN ${CMAKE_INSTALL_FULL_BINDIR}/hourward-server)
set(HOURWARD_DOC_DIR ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/hourward-server)
# The release PROJECT_VERSION names, as debian/changelog dates it.
set(HOURWARD_RELEASE_DATE 2026-12-14)
configure_file(${PROJECT_SOURCE_DIR}/packaging/hourward-server.service.in
  ${CMAKE_BINARY_DIR}/packaging/hourward-server.service @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/hourward-server.8.in
  ${CMAKE_BINARY_DIR}/packaging/hourward-server.8 @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/packaging/hourward-server.service
  DESTINATION lib/systemd/system COMPONENT server)
# An example rather than /etc itself, so an installation under any prefix writes nothing outside
# it; the server runs without settings.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/hourward-server.config
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/hourward-server RENAME config.example
  COMPONENT server)
install(FILES ${CMAKE_BINARY_DIR}/packaging/hourward-server.8
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/docs/server.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/hourward-server COMPONENT server)
