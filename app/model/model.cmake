# The application model: AppModel with its refresh, alert and schedule cycles, and the small
# interfaces through which it reaches everything outside itself. A static library that is also the
# QML module "Hourward.Model" (AppModel is its singleton).
qt_add_library(hourward_model STATIC)
qt_add_qml_module(hourward_model
  URI Hourward.Model
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Hourward/Model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/acknowledgment_ledger.h
    ${CMAKE_CURRENT_LIST_DIR}/acknowledgment_ledger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model.h
    ${CMAKE_CURRENT_LIST_DIR}/app_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model_alerts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model_lists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model_preview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model_refresh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_model_schedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_services.h
    ${CMAKE_CURRENT_LIST_DIR}/app_services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fantastical_source.h
    ${CMAKE_CURRENT_LIST_DIR}/fantastical_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_item.h
    ${CMAKE_CURRENT_LIST_DIR}/manual_meeting_store.h
    ${CMAKE_CURRENT_LIST_DIR}/manual_meeting_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/network_link.h
    ${CMAKE_CURRENT_LIST_DIR}/network_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/phone_escalation.h
    ${CMAKE_CURRENT_LIST_DIR}/phone_escalation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/phone_port.h
    ${CMAKE_CURRENT_LIST_DIR}/property_update.h
    ${CMAKE_CURRENT_LIST_DIR}/secret_store.h
    ${CMAKE_CURRENT_LIST_DIR}/secret_store.cpp)
target_include_directories(hourward_model PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_model PUBLIC
  HourwardCore hourward_platform hourward_system hourward_overlay hourward_fantastical
  hourward_calendar hourward_net hourward_secrets
  Qt6::Core Qt6::Qml QCoro6::Core)

if(HOURWARD_BUILD_TESTS)
  # Stand-ins for the calendar sources, the keyring, the panels and the sound.
  add_library(hourward_model_fakes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_fakes.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_fakes.cpp)
  target_include_directories(hourward_model_fakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(hourward_model_fakes PUBLIC hourward_model)
  set_target_properties(hourward_model_fakes PROPERTIES AUTOMOC ON)
endif()

find_package(Qt6 REQUIRED COMPONENTS Test)
hourward_add_gtest(NAME model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_state_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_refresh_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_alert_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_schedule_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_story_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/model_keyring_wait_test.cpp
  LIBRARIES hourward_model hourward_model_fakes hourward_test_https agendafetch_test_support
            hourward_test_home Qt6::Test
  MAIN qt-core)
if(TARGET model_test)
  set_target_properties(model_test PROPERTIES AUTOMOC ON)
  # The stories run the real calendar cache reader.
  add_dependencies(model_test agendafetch)
endif()

hourward_add_benchmark(NAME model_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/model_bench.cpp
  LIBRARIES hourward_model hourward_model_fakes hourward_test_https hourward_bench_main_core)

hourward_add_gtest(NAME model_qml_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/model_qml_test.cpp
  LIBRARIES hourward_model hourward_modelplugin hourward_model_fakes Qt6::Qml
  MAIN qt-core)
