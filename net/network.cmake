# The network library: HTTP(S) for any server with its limits and redirect policy, the loopback
# certificate pin, and the clients of the user's server and of Pushover.
add_library(hourward_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/network.h
  ${CMAKE_CURRENT_LIST_DIR}/network_access.h
  ${CMAKE_CURRENT_LIST_DIR}/network_error.h
  ${CMAKE_CURRENT_LIST_DIR}/network_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/network_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_json.h
  ${CMAKE_CURRENT_LIST_DIR}/network_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pushover/network_pushover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_client.h
  ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pushover/pushover_message.h
  ${CMAKE_CURRENT_LIST_DIR}/pushover/pushover_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pushover/pushover_replies.h
  ${CMAKE_CURRENT_LIST_DIR}/pushover/pushover_replies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_replies.h
  ${CMAKE_CURRENT_LIST_DIR}/server_replies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_trust.h
  ${CMAKE_CURRENT_LIST_DIR}/server_trust.cpp)
target_include_directories(hourward_net PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_net
  PUBLIC Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network HourwardCore)

if(HOURWARD_BUILD_TESTS)
  # A real HTTPS server on 127.0.0.1 with certificates made at test time, for every test that
  # talks to a server or to Pushover.
  add_library(hourward_test_https STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/https_test_server.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/https_test_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/pushover_rules.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/pushover_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/test_certificates.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/test_certificates.cpp)
  target_include_directories(hourward_test_https PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests/support)
  target_link_libraries(hourward_test_https
    PUBLIC Qt6::Core Qt6::Network QCoro6::Core GTest::gtest hourward_test_waits)
  set_target_properties(hourward_test_https PROPERTIES AUTOMOC ON)
endif()

hourward_add_gtest(NAME network_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/network_test_environment.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/network_test_environment.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/http_client_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_client_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pushover/tests/pushover_client_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_trust_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/reply_records_test.cpp
  LIBRARIES hourward_net hourward_test_https
  MAIN qt-core)
if(TARGET network_test)
  target_include_directories(network_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
endif()
