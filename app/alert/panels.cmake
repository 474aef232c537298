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
    prefer_xcb.h prefer_xcb.cpp
    screen_panels.h screen_panels.cpp
    takeover_button_style.h
    takeover_environment.h takeover_environment.cpp
    takeover_text.h takeover_text.cpp
    takeover_view.h takeover_view.cpp
  QML_FILES ${hourward_alert_qml}
)
target_include_directories(hourward_alert PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_alert PUBLIC hourward_overlay hourward_ui Qt6::Gui Qt6::Quick
  PRIVATE PkgConfig::LIBCANBERRA)
target_link_libraries(hourward_alert INTERFACE hourward_alertplugin)
target_sources(hourward_alert INTERFACE ${CMAKE_CURRENT_LIST_DIR}/alert_module_import.cpp)

hourward_add_gtest(NAME takeover_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/takeover_text_test.cpp
  LIBRARIES hourward_alert
  MAIN qt-gui)

hourward_add_gtest(NAME prefer_xcb_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/prefer_xcb_test.cpp
  LIBRARIES hourward_alert)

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
  # Writes the takeover at the preview sizes, for looking at the design.
  add_executable(render_takeover ${CMAKE_CURRENT_LIST_DIR}/tools/render_takeover.cpp)
  target_link_libraries(render_takeover PRIVATE hourward_alert QCoro6::Core)
endif()
