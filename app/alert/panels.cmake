# The alert on the real displays: the takeover view (QML module Hourward.Alert), one always-on-top
# panel per screen, the freedesktop event sound, and the Wayland-to-XWayland choice for main().
if(NOT HOURWARD_BUILD_VIEWS)
  return()
endif()
qt_add_library(hourward_alert STATIC)
set(hourward_alert_qml
  qml/CountdownClock.qml
  qml/TakeoverButton.qml
  qml/TakeoverView.qml)
foreach(file IN LISTS hourward_alert_qml)
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_add_qml_module(hourward_alert
  URI Hourward.Alert
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Alert
  VERSION 1.0
  RESOURCE_PREFIX /qt-project.org/imports
  SOURCES
    alert_window.h alert_window.cpp
    canberra_sound.h canberra_sound.cpp
    fallback_alert_panel.h fallback_alert_panel.cpp
    input_guard.h input_guard.cpp
    meeting_alert_panel.h meeting_alert_panel.cpp
    memory_release.h memory_release.cpp
    action_relay.h
    display_choice.h display_choice.cpp
    layer_shell_panels.h layer_shell_panels.cpp
    screen_panels.h screen_panels.cpp
    takeover_host.h takeover_host.cpp
    wayland/layer_panel.h wayland/layer_panel.cpp
    wayland/wayland_session.h wayland/wayland_session.cpp
    takeover_button_style.h
    takeover_environment.h takeover_environment.cpp
    takeover_item.h takeover_item.cpp
    takeover_meeting.h
    takeover_text.h takeover_text.cpp
    takeover_view.h takeover_view.cpp
    x11_keyboard_hold.h x11_keyboard_hold.cpp
  QML_FILES ${hourward_alert_qml}
)
target_include_directories(hourward_alert PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_alert PUBLIC hourward_overlay hourward_ui Qt6::Gui Qt6::Quick
  PRIVATE PkgConfig::LIBCANBERRA PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON
  PkgConfig::XCB_CLIENT)

# The layer-shell protocol's client code, generated from the XML kept in the tree (no Debian
# package carries it); the xdg-shell code it refers to comes from wayland-protocols.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
set(hourward_wayland_generated ${CMAKE_CURRENT_BINARY_DIR}/wayland-generated)
file(MAKE_DIRECTORY ${hourward_wayland_generated})
foreach(protocol
    ${CMAKE_CURRENT_LIST_DIR}/wayland/wlr-layer-shell-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
  get_filename_component(name ${protocol} NAME_WE)
  set(header ${hourward_wayland_generated}/${name}-client-protocol.h)
  set(code ${hourward_wayland_generated}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${WAYLAND_SCANNER} client-header ${protocol} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${protocol} ${code}
    DEPENDS ${protocol} VERBATIM)
  target_sources(hourward_alert PRIVATE ${header} ${code})
endforeach()
# Generated C, included as a system header so that the C++ warnings hold only for our own code.
target_include_directories(hourward_alert SYSTEM PRIVATE ${hourward_wayland_generated})
target_link_libraries(hourward_alert INTERFACE hourward_alertplugin)
target_sources(hourward_alert INTERFACE ${CMAKE_CURRENT_LIST_DIR}/alert_module_import.cpp)

hourward_add_gtest(NAME takeover_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/takeover_text_test.cpp
  LIBRARIES hourward_alert
  MAIN qt-gui)

hourward_add_gtest(NAME memory_release_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/memory_release_test.cpp
  LIBRARIES hourward_alert hourward_test_waits
  MAIN qt-core)

hourward_add_gtest(NAME display_choice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/display_choice_test.cpp
  LIBRARIES hourward_alert)

hourward_add_gtest(NAME wayland_session_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/wayland_session_test.cpp
  LIBRARIES hourward_alert
  MAIN qt-gui)

hourward_add_gtest(NAME takeover_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/takeover_view_test.cpp
  LIBRARIES hourward_alert hourward_test_waits
  MAIN qt-gui
  ENVIRONMENT QT_QUICK_BACKEND=software)

# On a real X server with two screens: scripts/with-xvfb starts a private one around every run
# (listing the cases included), as the test's launcher.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-xvfb)
find_package(Qt6 REQUIRED COMPONENTS Test)
hourward_add_gtest(NAME screen_panels_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/screen_panels_test.cpp
  LIBRARIES hourward_alert hourward_test_waits Qt6::Test
  MAIN qt-gui
  LABELS xvfb)
unset(CMAKE_CROSSCOMPILING_EMULATOR)

if(HOURWARD_BUILD_TESTS)
  # A native Wayland window that records the keys it receives, standing for the application the
  # user was typing into.
  add_executable(key_recorder ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/key_recorder.c
    ${hourward_wayland_generated}/xdg-shell-protocol.c)
  target_include_directories(key_recorder PRIVATE ${hourward_wayland_generated})
  target_link_libraries(key_recorder PRIVATE PkgConfig::WAYLAND_CLIENT)
  set_target_properties(key_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  add_dependencies(key_recorder hourward_alert)
  # The real program on an X server with two screens, its dashboard open (label xvfb).
  add_test(NAME Alert.OnX11
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/alert_on_xvfb.sh $<TARGET_FILE:hourward>)
  set_tests_properties(Alert.OnX11 PROPERTIES TIMEOUT 180 LABELS "xvfb;nosanitize")
  # The real program under a headless sway with two outputs (label wayland).
  add_test(NAME Alert.OnSway
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-sway
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/alert_on_sway.sh
            $<TARGET_FILE:hourward> $<TARGET_FILE:key_recorder>)
  set_tests_properties(Alert.OnSway PROPERTIES TIMEOUT 180 LABELS "wayland;nosanitize")
  # The alert's connection to sway cut while it is up: it comes back (label wayland).
  add_test(NAME Alert.ReconnectsOnSway
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-sway
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/alert_reconnects_on_sway.sh
            $<TARGET_FILE:hourward>)
  set_tests_properties(Alert.ReconnectsOnSway PROPERTIES TIMEOUT 180 LABELS "wayland;nosanitize")
  # The real program under mutter headless, drawn through its XWayland (labels wayland, mutter).
  add_test(NAME Alert.OnMutter
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-mutter
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/alert_on_mutter.sh
            $<TARGET_FILE:hourward> $<TARGET_FILE:key_recorder>
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/mutter_keys.py)
  set_tests_properties(Alert.OnMutter PROPERTIES TIMEOUT 180 LABELS "wayland;mutter;nosanitize")
  # Keys typed through kwin's fake input, the keyboard a test has on KDE Plasma; the protocol's
  # XML comes with Debian's plasma-wayland-protocols.
  find_file(HOURWARD_FAKE_INPUT_XML fake-input.xml PATHS /usr/share/plasma-wayland-protocols
    REQUIRED NO_DEFAULT_PATH)
  set(fake_input_header ${hourward_wayland_generated}/fake-input-client-protocol.h)
  set(fake_input_code ${hourward_wayland_generated}/fake-input-protocol.c)
  add_custom_command(OUTPUT ${fake_input_header} ${fake_input_code}
    COMMAND ${WAYLAND_SCANNER} client-header ${HOURWARD_FAKE_INPUT_XML} ${fake_input_header}
    COMMAND ${WAYLAND_SCANNER} private-code ${HOURWARD_FAKE_INPUT_XML} ${fake_input_code}
    DEPENDS ${HOURWARD_FAKE_INPUT_XML} VERBATIM)
  add_executable(fake_keys ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/fake_keys.c
    ${fake_input_header} ${fake_input_code})
  target_include_directories(fake_keys PRIVATE ${hourward_wayland_generated})
  target_link_libraries(fake_keys PRIVATE PkgConfig::WAYLAND_CLIENT)
  set_target_properties(fake_keys PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  # The real program under kwin_wayland headless with two outputs (labels wayland, kwin); it
  # reports itself skipped only where kwin cannot start.
  add_test(NAME Alert.OnKwin
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-kwin --outputs 3
            ${CMAKE_CURRENT_LIST_DIR}/tests/wayland/alert_on_kwin.sh
            $<TARGET_FILE:hourward> $<TARGET_FILE:key_recorder> $<TARGET_FILE:fake_keys>)
  set_tests_properties(Alert.OnKwin PROPERTIES TIMEOUT 180 LABELS "wayland;kwin;nosanitize"
    SKIP_RETURN_CODE 77)
endif()
