# The dashboard window's content and the add-meeting sheet, as the static QML module
# Hourward.Dashboard: thin views over AppModel, with the agenda's rules and the sheet's checks in
# C++ beside them.
qt_add_library(hourward_dashboard STATIC)
set(hourward_dashboard_qml
  dashboard/AddMeetingSheet.qml
  dashboard/AgendaView.qml
  dashboard/ChoicePicker.qml
  dashboard/Dashboard.qml
  dashboard/DashboardButton.qml
  dashboard/DashboardField.qml
  dashboard/DateTimePicker.qml
  dashboard/MeetingActions.qml
  dashboard/MeetingRow.qml
  dashboard/NextMeetingHero.qml
  dashboard/ProtectionPanel.qml
  dashboard/RefreshActivity.qml
  dashboard/SidebarView.qml
  dashboard/SourceHealth.qml)
foreach(file IN LISTS hourward_dashboard_qml)
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
set_source_files_properties(dashboard/RefreshActivity.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
qt_add_qml_module(hourward_dashboard
  URI Hourward.Dashboard
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Dashboard
  VERSION 1.0
  RESOURCE_PREFIX /qt-project.org/imports
  IMPORTS Hourward.Ui Hourward.Model Hourward.Settings
  SOURCES
    dashboard/agenda_day_list.h dashboard/agenda_day_list.cpp
    dashboard/agenda_model.h dashboard/agenda_model.cpp
    dashboard/agenda_rules.h dashboard/agenda_rules.cpp
    dashboard/agenda_text.h dashboard/agenda_text.cpp
    dashboard/desktop_actions.h dashboard/desktop_actions.cpp
    dashboard/meeting_list_model.h dashboard/meeting_list_model.cpp
    dashboard/new_meeting_form.h dashboard/new_meeting_form.cpp
  QML_FILES ${hourward_dashboard_qml}
)
target_include_directories(hourward_dashboard PUBLIC ${PROJECT_SOURCE_DIR}
  # The generated type registrations name the headers without their folder.
  PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dashboard)
target_link_libraries(hourward_dashboard PUBLIC hourward_model hourward_ui hourward_settings
  hourward_folder_chooser_dialog Qt6::Gui Qt6::Quick QCoro6::Core)
# Every program that links the module imports its plugin and the model's (see
# dashboard_module_import.cpp).
target_link_libraries(hourward_dashboard INTERFACE hourward_dashboardplugin hourward_modelplugin)
target_sources(hourward_dashboard INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/dashboard/dashboard_module_import.cpp)

find_package(Qt6 REQUIRED COMPONENTS Test)
hourward_add_gtest(NAME dashboard_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/agenda_rules_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/new_meeting_form_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/meeting_list_model_test.cpp
  LIBRARIES hourward_dashboard Qt6::Test
  MAIN qt-core)

# The views over a running model built by the model's own test harness (stand-in sources, a
# manual clock, settings in a temporary folder).
hourward_add_gtest(NAME dashboard_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/dashboard_fixture.h
          ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/dashboard_fixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/dashboard_view_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dashboard/tests/add_meeting_sheet_test.cpp
          ${PROJECT_SOURCE_DIR}/app/model/tests/model_harness.h
          ${PROJECT_SOURCE_DIR}/app/model/tests/model_harness.cpp
  LIBRARIES hourward_dashboard hourward_model_fakes hourward_test_https agendafetch_test_support
            Qt6::Test
  MAIN qt-gui
  ENVIRONMENT QT_QUICK_BACKEND=software)
if(TARGET dashboard_view_test)
  set_target_properties(dashboard_view_test PROPERTIES AUTOMOC ON)
endif()

hourward_add_benchmark(NAME dashboard_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dashboard/bench/agenda_bench.cpp
  LIBRARIES hourward_dashboard hourward_bench_main_core)
