# The running application: the delegate that owns the one model, the dashboard window, the tray icon
# with its menu, one instance per desktop session, and a clean stop on the usual signals. A static
# library that is also the QML module Hourward.Shell (the window's QML).
qt_add_library(hourward_app STATIC)
set_source_files_properties(qml/DashboardWindow.qml PROPERTIES QT_RESOURCE_ALIAS DashboardWindow.qml)
set_source_files_properties(${PROJECT_SOURCE_DIR}/packaging/icons/dev.hourward.Hourward.svg
  PROPERTIES QT_RESOURCE_ALIAS icons/dev.hourward.Hourward.svg)
qt_add_qml_module(hourward_app
  URI Hourward.Shell
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Shell
  VERSION 1.0
  RESOURCE_PREFIX /qt-project.org/imports
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_delegate.h
    ${CMAKE_CURRENT_LIST_DIR}/app_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/application_adaptor.h
    ${CMAKE_CURRENT_LIST_DIR}/application_adaptor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_window.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hourward_app.h
    ${CMAKE_CURRENT_LIST_DIR}/hourward_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_content.h
    ${CMAKE_CURRENT_LIST_DIR}/menu_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_exporter.h
    ${CMAKE_CURRENT_LIST_DIR}/preview_exporter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.h
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/termination_signals.h
    ${CMAKE_CURRENT_LIST_DIR}/termination_signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tray_icon.h
    ${CMAKE_CURRENT_LIST_DIR}/tray_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_activation.h
    ${CMAKE_CURRENT_LIST_DIR}/window_activation.cpp
  QML_FILES
    qml/DashboardWindow.qml
  RESOURCES
    ${PROJECT_SOURCE_DIR}/packaging/icons/dev.hourward.Hourward.svg
)
target_include_directories(hourward_app PUBLIC ${PROJECT_SOURCE_DIR})
# The window manager's activation protocol under X11, which Qt offers no call for.
pkg_check_modules(HOURWARD_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(hourward_app
  PUBLIC Qt6::Widgets Qt6::Quick Qt6::DBus hourward_model
  PRIVATE hourward_alert hourward_ui hourward_dashboard hourward_settings hourward_shell
    hourward_platform hourward_updates PkgConfig::HOURWARD_XCB)
target_link_libraries(hourward_app INTERFACE hourward_appplugin)
target_sources(hourward_app INTERFACE ${CMAKE_CURRENT_LIST_DIR}/app_module_import.cpp)
target_link_libraries(hourward PRIVATE hourward_app)
target_sources(hourward_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hourward_cli_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_flags.h)
target_compile_definitions(hourward_shell PRIVATE HOURWARD_VERSION="${PROJECT_VERSION}")

if(HOURWARD_BUILD_TESTS)
  # Every screen for looking at a change to a view: the exporter's listing and review pictures.
  add_executable(render_review ${CMAKE_CURRENT_LIST_DIR}/tools/render_review.cpp)
  target_link_libraries(render_review PRIVATE hourward_app hourward_ui)
  set_target_properties(render_review PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(TARGET shell_test)
    target_compile_definitions(shell_test PRIVATE HOURWARD_RENDER_REVIEW="$<TARGET_FILE:render_review>")
    add_dependencies(shell_test render_review)
  endif()
endif()

# The running program as a user's desktop has it: a private session bus (no keyring on it) with a
# tray host stand-in, under a real X server with two screens. One CTest test per bus, since every case
# needs the bus and the server set up around the whole run.
if(HOURWARD_BUILD_TESTS)
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  add_executable(running_app_test
    ${CMAKE_CURRENT_LIST_DIR}/tests/running_app_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/status_notifier_watcher.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/status_notifier_watcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/x_windows.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/x_windows.cpp)
  set_target_properties(running_app_test PROPERTIES
    AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(running_app_test PRIVATE
    hourward_shell_test_support hourward_platform hourward_test_main_core hourward_test_waits Qt6::DBus
    Qt6::Network
    PkgConfig::XCB)
  add_test(NAME Shell.RunningApp
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring --no-keyring
            ${PROJECT_SOURCE_DIR}/scripts/with-xvfb $<TARGET_FILE:running_app_test>
            --gtest_filter=RunningAppTest.*)
  set_tests_properties(Shell.RunningApp PROPERTIES TIMEOUT 300 LABELS xvfb)
  # A calendar by address, its address kept in a real keyring on the same kind of bus.
  add_test(NAME Shell.RunningAppWithFeed
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring
            ${PROJECT_SOURCE_DIR}/scripts/with-xvfb $<TARGET_FILE:running_app_test>
            --gtest_filter=FeedAppTest.*)
  set_tests_properties(Shell.RunningAppWithFeed PROPERTIES TIMEOUT 300 LABELS xvfb)
  # The same on a bus of its own with no tray host.
  add_test(NAME Shell.RunningAppWithoutTray
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring --no-keyring
            ${PROJECT_SOURCE_DIR}/scripts/with-xvfb $<TARGET_FILE:running_app_test>
            --gtest_filter=RunningAppWithoutTrayTest.*)
  set_tests_properties(Shell.RunningAppWithoutTray PROPERTIES TIMEOUT 120 LABELS xvfb)
endif()

# A second start under a window manager that prevents focus stealing: mutter, headless, with the
# X server it starts for the program.
find_program(HOURWARD_MUTTER mutter)
find_program(HOURWARD_XDOTOOL xdotool)
find_program(HOURWARD_XMESSAGE xmessage)
if(HOURWARD_BUILD_TESTS AND HOURWARD_MUTTER AND HOURWARD_XDOTOOL AND HOURWARD_XMESSAGE)
  add_test(NAME Shell.SecondStartFocus
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-mutter
            ${CMAKE_CURRENT_LIST_DIR}/tests/second_start_focus.sh $<TARGET_FILE:hourward>)
  set_tests_properties(Shell.SecondStartFocus PROPERTIES TIMEOUT 180 LABELS mutter)
endif()

hourward_add_gtest(NAME menu_content_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/menu_content_test.cpp
  LIBRARIES hourward_app)
