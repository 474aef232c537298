# Network: the clients of the user's server and of Pushover, and the loopback certificate pin.
add_library(hourward_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/network.h
  ${CMAKE_CURRENT_LIST_DIR}/network_access.h
  ${CMAKE_CURRENT_LIST_DIR}/network_error.h
  ${CMAKE_CURRENT_LIST_DIR}/network_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/network_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_pushover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_client.h
  ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pushover_message.h
  ${CMAKE_CURRENT_LIST_DIR}/pushover_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pushover_replies.h
  ${CMAKE_CURRENT_LIST_DIR}/pushover_replies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_trust.h
  ${CMAKE_CURRENT_LIST_DIR}/server_trust.cpp)
target_include_directories(hourward_net PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_net
  PUBLIC Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network HourwardCore hourward_api
  PRIVATE hourward_platform)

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
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_client_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/pushover_client_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_trust_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/reply_records_test.cpp
  LIBRARIES hourward_net hourward_platform hourward_test_https
  MAIN qt-core)

# The whole path with nothing replaced: credentials from a real keyring, settings and the pin
# from the user's configuration folder (both private to the run, see scripts/with-keyring).
if(HOURWARD_BUILD_TESTS)
  add_executable(network_keyring_test ${CMAKE_CURRENT_LIST_DIR}/tests/network_keyring_test.cpp)
  set_target_properties(network_keyring_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(network_keyring_test PRIVATE
    hourward_net hourward_platform hourward_secrets hourward_test_https hourward_test_main_core)
  add_test(NAME Network.Keyring
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:network_keyring_test>)
  set_tests_properties(Network.Keyring PROPERTIES TIMEOUT 120)
endif()
