# The application shell: the command-line modes, launch supervision with the systemd user unit,
# the autostart entry, and the `hourward` program itself (main.cpp is only the entry).
add_library(hourward_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/autostart.h
  ${CMAKE_CURRENT_LIST_DIR}/autostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli.h
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_modes.h
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_feeds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_connections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_supervisor.h
  ${CMAKE_CURRENT_LIST_DIR}/launch_supervisor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_upload.h
  ${CMAKE_CURRENT_LIST_DIR}/schedule_upload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_login_item.h
  ${CMAKE_CURRENT_LIST_DIR}/system_login_item.cpp)
target_include_directories(hourward_shell PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_shell
  PUBLIC Qt6::Core QCoro6::Core HourwardCore
  PRIVATE hourward_platform hourward_secrets hourward_net hourward_model hourward_fantastical
    hourward_calendar)

add_executable(hourward ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(hourward PRIVATE hourward_shell)
set_target_properties(hourward PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Tests run the built program as a child process in a private home (shell_sandbox), with the
# shipped calendar cache reader beside it.
if(HOURWARD_BUILD_TESTS)
  pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
  add_library(hourward_shell_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/shell_sandbox.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/shell_sandbox.cpp)
  target_include_directories(hourward_shell_test_support
    PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests/support)
  target_link_libraries(hourward_shell_test_support PUBLIC Qt6::Core GTest::gtest hourward_platform)
  target_compile_definitions(hourward_shell_test_support
    PRIVATE HOURWARD_PROGRAM="$<TARGET_FILE:hourward>")
  add_dependencies(hourward_shell_test_support hourward agendafetch)
endif()

hourward_add_gtest(NAME shell_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cli_dispatch_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_modes_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/launch_supervisor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/login_modes_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/preview_export_test.cpp
  LIBRARIES hourward_shell hourward_shell_test_support hourward_platform PkgConfig::GIO_UNIX
    Qt6::Gui
  MAIN qt-core)
if(TARGET shell_test)
  target_compile_definitions(shell_test PRIVATE
    HOURWARD_MENU_ENTRY="${PROJECT_SOURCE_DIR}/packaging/dev.hourward.Hourward.desktop"
    HOURWARD_DOCS_IMAGES="${PROJECT_SOURCE_DIR}/docs/images")
endif()

# Credentials, the server and the calendar cache together: one process under a private keyring
# (GIO keeps one session-bus connection per process), see scripts/with-keyring.
if(HOURWARD_BUILD_TESTS)
  add_executable(shell_keyring_test ${CMAKE_CURRENT_LIST_DIR}/tests/cli_keyring_test.cpp)
  set_target_properties(shell_keyring_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(shell_keyring_test PRIVATE
    hourward_shell_test_support hourward_secrets hourward_net hourward_platform
    hourward_test_https hourward_test_main_core agendafetch_test_support)
  add_test(NAME Shell.Keyring
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:shell_keyring_test>)
  set_tests_properties(Shell.Keyring PROPERTIES TIMEOUT 600)
  # The connection modes are also checked against the project's own server program.
  if(HOURWARD_BUILD_SERVER)
    target_compile_definitions(shell_keyring_test PRIVATE
      HOURWARD_SERVER_PROGRAM="$<TARGET_FILE:hourward-server>")
    add_dependencies(shell_keyring_test hourward-server)
  endif()
endif()

# The example unit as systemd reads it, with the build's program as its ExecStart.
find_program(HOURWARD_SYSTEMD_ANALYZE systemd-analyze)
if(HOURWARD_BUILD_TESTS AND HOURWARD_SYSTEMD_ANALYZE)
  set(HOURWARD_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/dev.hourward.hourward-app.service
    ${CMAKE_BINARY_DIR}/packaging/test/dev.hourward.hourward-app.service @ONLY)
  add_test(NAME Shell.UnitFile
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/verify_unit.sh ${HOURWARD_SYSTEMD_ANALYZE}
            ${CMAKE_BINARY_DIR}/packaging/test/dev.hourward.hourward-app.service)
  set_tests_properties(Shell.UnitFile PROPERTIES TIMEOUT 60)
endif()
