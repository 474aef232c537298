# The settings screen as the static QML module Hourward.Settings: SettingsView and its cards over
# a small controller that holds the screen's state and runs its actions.
qt_add_library(hourward_settings STATIC)
set(hourward_settings_qml
  settings/CalendarToggle.qml
  settings/CalendarsCard.qml
  settings/DisclosureSection.qml
  settings/FeedsSection.qml
  settings/LinkButton.qml
  settings/PhoneAlertsCard.qml
  settings/ScreenAlertsCard.qml
  settings/ServerCard.qml
  settings/SettingsButton.qml
  settings/SettingsTextField.qml
  settings/SettingsView.qml
  settings/UpdatesCard.qml)
foreach(file IN LISTS hourward_settings_qml)
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_add_qml_module(hourward_settings
  URI Hourward.Settings
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Settings
  VERSION 1.0
  RESOURCE_PREFIX /qt-project.org/imports
  DEPENDENCIES Hourward.Ui Hourward.Model
  SOURCES
    settings/account_groups.h settings/account_groups.cpp
    settings/feeds_controller.h settings/feeds_controller.cpp
    settings/secure_field_accessible.h settings/secure_field_accessible.cpp
    settings/settings_controller.h settings/settings_controller.cpp
    settings/settings_services.h settings/settings_services.cpp
  QML_FILES ${hourward_settings_qml}
)
# The generated type registrations include the headers by their bare names.
target_include_directories(hourward_settings PUBLIC ${PROJECT_SOURCE_DIR}
  PRIVATE ${CMAKE_CURRENT_LIST_DIR}/settings)
target_link_libraries(hourward_settings PUBLIC
  hourward_ui hourward_model hourward_net hourward_folder_chooser_dialog hourward_fantastical
  Qt6::Gui Qt6::Qml Qt6::Quick QCoro6::Core)
# Every program that links the module imports its plugin (see settings_module_import.cpp).
target_link_libraries(hourward_settings INTERFACE hourward_settingsplugin)
target_sources(hourward_settings INTERFACE ${CMAKE_CURRENT_LIST_DIR}/settings/settings_module_import.cpp)

# Secure fields in the accessibility tree, drawn off screen.
hourward_add_gtest(NAME secure_field_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings/tests/secure_field_test.cpp
  LIBRARIES hourward_settings hourward_modelplugin Qt6::Quick
  MAIN qt-gui
  ENVIRONMENT QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software)

# Calendars by address added through the screen's controller, against a real HTTPS server.
hourward_add_gtest(NAME feeds_controller_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings/tests/feeds_controller_test.cpp
  LIBRARIES hourward_settings hourward_feed_test_support Qt6::Test
  MAIN qt-core)

hourward_add_gtest(NAME account_groups_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings/tests/account_groups_test.cpp
  LIBRARIES hourward_settings)

# The screen against real parts: one process under a private keyring (GIO keeps one session-bus
# connection per process), the model over stand-in calendar sources, servers on 127.0.0.1.
if(HOURWARD_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(settings_screen_test
    ${CMAKE_CURRENT_LIST_DIR}/settings/tests/settings_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/settings/tests/settings_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings/tests/settings_controller_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings/tests/settings_view_test.cpp)
  set_target_properties(settings_screen_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(settings_screen_test PRIVATE
    hourward_settings hourward_modelplugin hourward_model_fakes hourward_test_https
    hourward_test_main_gui Qt6::Test GTest::gtest)
  add_test(NAME Settings.Screen
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:settings_screen_test>)
  set_tests_properties(Settings.Screen PROPERTIES TIMEOUT 300
    ENVIRONMENT QT_QUICK_BACKEND=software)
endif()
