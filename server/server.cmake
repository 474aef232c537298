# hourward-server: the user's own always-on server. QtCore, QtNetwork, Qt HttpServer and SQLite;
# nothing graphical, no keyring, no D-Bus.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network HttpServer)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
qcoro_enable_coroutines()

add_library(hourward_server_lib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/journal.h
  ${CMAKE_CURRENT_LIST_DIR}/journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store/access_token.h
  ${CMAKE_CURRENT_LIST_DIR}/store/access_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store/database.h
  ${CMAKE_CURRENT_LIST_DIR}/store/database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store/server_store.h
  ${CMAKE_CURRENT_LIST_DIR}/store/server_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api/api_actions.h
  ${CMAKE_CURRENT_LIST_DIR}/api/api_answer.h
  ${CMAKE_CURRENT_LIST_DIR}/api/api_handler.h
  ${CMAKE_CURRENT_LIST_DIR}/api/api_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api/api_server.h
  ${CMAKE_CURRENT_LIST_DIR}/api/api_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api/failure_throttle.h
  ${CMAKE_CURRENT_LIST_DIR}/api/failure_throttle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api/request_size_guard.h
  ${CMAKE_CURRENT_LIST_DIR}/api/request_size_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler/phone_service.h
  ${CMAKE_CURRENT_LIST_DIR}/scheduler/pushover_phone.h
  ${CMAKE_CURRENT_LIST_DIR}/scheduler/pushover_phone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler/reminder_scheduler.h
  ${CMAKE_CURRENT_LIST_DIR}/scheduler/reminder_scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feeds/source_fetcher.h
  ${CMAKE_CURRENT_LIST_DIR}/feeds/source_fetcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/server_options.h
  ${CMAKE_CURRENT_LIST_DIR}/cli/server_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/server_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/cli/server_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/serve_command.h
  ${CMAKE_CURRENT_LIST_DIR}/cli/serve_command.cpp)
target_include_directories(hourward_server_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_server_lib
  PUBLIC Qt6::Core Qt6::Network Qt6::HttpServer QCoro6::Core HourwardCore hourward_api
         hourward_net hourward_calendar_feeds PkgConfig::SQLITE3)
set_target_properties(hourward_server_lib PROPERTIES AUTOMOC ON)

add_executable(hourward-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(hourward-server PRIVATE hourward_server_lib)
install(TARGETS hourward-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

hourward_add_gtest(NAME server_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/support/recording_phone.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/api_handler_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/scheduler_test.cpp
  LIBRARIES hourward_server_lib hourward_test_waits
  MAIN qt-core)

hourward_add_gtest(NAME server_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/support/fake_pushover.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/support/fake_pushover.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/support/server_process.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/support/server_process.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_process_test.cpp
  LIBRARIES hourward_server_lib hourward_test_https hourward_test_waits
  MAIN qt-core)
if(TARGET server_process_test)
  target_compile_definitions(server_process_test PRIVATE
    HOURWARD_SERVER_PROGRAM="$<TARGET_FILE:hourward-server>")
  add_dependencies(server_process_test hourward-server)
endif()

hourward_add_benchmark(NAME server_load_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/server_load_bench.cpp
  LIBRARIES hourward_server_lib)
if(TARGET server_load_bench)
  target_compile_definitions(server_load_bench PRIVATE
    HOURWARD_SERVER_PROGRAM="$<TARGET_FILE:hourward-server>")
  add_dependencies(server_load_bench hourward-server)
endif()
