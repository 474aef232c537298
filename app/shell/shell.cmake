# The application shell: the command-line modes, launch supervision with the systemd user unit,
# the autostart entry, and the `hourward` program itself (main.cpp is only the entry).
add_library(hourward_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/autostart.h
  ${CMAKE_CURRENT_LIST_DIR}/autostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli.h
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_modes.h
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_connections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_supervisor.h
  ${CMAKE_CURRENT_LIST_DIR}/launch_supervisor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_upload.h
  ${CMAKE_CURRENT_LIST_DIR}/schedule_upload.cpp)
target_include_directories(hourward_shell PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_shell
  PUBLIC Qt6::Core QCoro6::Core HourwardCore
  PRIVATE hourward_platform hourward_secrets hourward_net hourward_fantastical hourward_calendar)

add_executable(hourward ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(hourward PRIVATE hourward_shell)
set_target_properties(hourward PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
install(TARGETS hourward RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The example systemd user unit, written with the installed program's path; the menu entry; the
# guide to the command line and to starting at login.
set(HOURWARD_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
set(HOURWARD_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/dev.hourward.hourward-app.service
  ${CMAKE_BINARY_DIR}/packaging/dev.hourward.hourward-app.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dev.hourward.hourward-app.service
  DESTINATION ${CMAKE_INSTALL_DATADIR}/hourward/systemd)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dev.hourward.Hourward.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/docs/command-line.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
