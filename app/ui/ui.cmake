# The design system (Palette, Typeface, Tone, the shared components) and MeetingFormat, as the
# static QML module Hourward.Ui; plus the off-screen renderer that draws any view into a PNG.
qt_add_library(hourward_ui STATIC)
set(hourward_ui_qml
  qml/AdaptiveStack.qml
  qml/BrandMark.qml
  qml/ChoicePicker.qml
  qml/Card.qml
  qml/Eyebrow.qml
  qml/FocusRing.qml
  qml/Footnote.qml
  qml/LabeledField.qml
  qml/NoticeBanner.qml
  qml/SettingsGroup.qml
  qml/StatusPill.qml
  qml/SwitchRow.qml
  qml/TabularText.qml)
# The QML files sit at the module's root in the resources, beside the C++ types they use.
foreach(file IN LISTS hourward_ui_qml)
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_add_qml_module(hourward_ui
  URI Hourward.Ui
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Ui
  VERSION 1.0
  RESOURCE_PREFIX /qt-project.org/imports
  SOURCES
    alert_choice_text.h alert_choice_text.cpp
    desktop_appearance.h desktop_appearance.cpp
    meeting_format.h meeting_format.cpp
    offscreen_render.h offscreen_render.cpp
    palette.h palette.cpp
    symbol_image.h symbol_image.cpp
    symbols.h symbols.cpp
    tone.h
    typeface.h typeface.cpp
  QML_FILES ${hourward_ui_qml}
)
target_include_directories(hourward_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_ui PUBLIC HourwardCore Qt6::Gui Qt6::Qml Qt6::Quick Qt6::DBus
  QCoro6::Core)
# Every program that links the module imports its plugin (see ui_module_import.cpp).
target_link_libraries(hourward_ui INTERFACE hourward_uiplugin)
target_sources(hourward_ui INTERFACE ${CMAKE_CURRENT_LIST_DIR}/ui_module_import.cpp)

hourward_add_gtest(NAME meeting_format_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/meeting_format_test.cpp
  LIBRARIES hourward_ui)

hourward_add_gtest(NAME design_system_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/design_system_test.cpp
  LIBRARIES hourward_ui
  MAIN qt-gui
  ENVIRONMENT QT_QUICK_BACKEND=software)

hourward_add_gtest(NAME offscreen_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/offscreen_render_test.cpp
  LIBRARIES hourward_ui
  MAIN qt-gui
  ENVIRONMENT QT_QUICK_BACKEND=software)
