# The keyring store for credentials and the manual-meeting list (libsecret, Secret Service).
add_library(hourward_secrets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/secrets.h
  ${CMAKE_CURRENT_LIST_DIR}/secrets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secrets_keyring.h
  ${CMAKE_CURRENT_LIST_DIR}/secrets_keyring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secret_cache.h
  ${CMAKE_CURRENT_LIST_DIR}/secret_cache.cpp)
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_include_directories(hourward_secrets PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_secrets PUBLIC Qt6::Core QCoro6::Core HourwardCore
  PRIVATE Qt6::Concurrent PkgConfig::LIBSECRET)

# These tests need a whole process per environment (GIO keeps one session-bus connection per
# process), so each executable runs as one CTest test under the environment it checks.
if(HOURWARD_BUILD_TESTS)
  foreach(test secrets_keyring_test secrets_absent_test secrets_stuck_test)
    add_executable(${test} ${CMAKE_CURRENT_LIST_DIR}/tests/${test}.cpp)
    set_target_properties(${test} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
    target_link_libraries(${test} PRIVATE hourward_secrets GTest::gtest_main)
  endforeach()
  target_sources(secrets_keyring_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/keyring_probe.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/keyring_probe.cpp)
  target_link_libraries(secrets_keyring_test PRIVATE PkgConfig::LIBSECRET)
  # Locking, unlocking, racing and churning the keyring's threads; a main of its own, since the
  # cache's writes run through Qt.
  add_executable(secrets_lifecycle_test ${CMAKE_CURRENT_LIST_DIR}/tests/secrets_lifecycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/keyring_probe.h ${CMAKE_CURRENT_LIST_DIR}/tests/keyring_probe.cpp)
  set_target_properties(secrets_lifecycle_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(secrets_lifecycle_test PRIVATE hourward_secrets GTest::gtest
    PkgConfig::LIBSECRET)

  # A Secret Service stand-in the test locks, slows, silences, ends and starts again.
  add_executable(secrets_standin_test ${CMAKE_CURRENT_LIST_DIR}/tests/secrets_standin_test.cpp)
  set_target_properties(secrets_standin_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(secrets_standin_test PRIVATE hourward_secrets GTest::gtest
    PkgConfig::LIBSECRET)
  target_compile_definitions(secrets_standin_test PRIVATE
    STANDIN_SERVICE="${CMAKE_CURRENT_LIST_DIR}/tests/standin_secret_service.py")

  add_executable(stuck_secret_service ${CMAKE_CURRENT_LIST_DIR}/tests/stuck_secret_service.cpp)
  set_target_properties(stuck_secret_service PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(stuck_secret_service PRIVATE Qt6::DBus)
  target_compile_definitions(secrets_stuck_test PRIVATE
    STUCK_SERVICE="$<TARGET_FILE:stuck_secret_service>")
  add_dependencies(secrets_stuck_test stuck_secret_service)

  set(with_keyring ${PROJECT_SOURCE_DIR}/scripts/with-keyring)
  # A real GNOME Keyring in a private D-Bus session.
  add_test(NAME Secrets.Keyring COMMAND ${with_keyring} $<TARGET_FILE:secrets_keyring_test>)
  add_test(NAME Secrets.Lifecycle COMMAND ${with_keyring} $<TARGET_FILE:secrets_lifecycle_test>)
  add_test(NAME Secrets.StandIn COMMAND ${with_keyring} --no-keyring
    $<TARGET_FILE:secrets_standin_test>)
  set_tests_properties(Secrets.Lifecycle Secrets.StandIn PROPERTIES
    TIMEOUT 180)
  # No Secret Service: a bus address nobody listens on; a bus without the service; no bus at all.
  add_test(NAME Secrets.DeadBus COMMAND ${CMAKE_COMMAND} -E env
    DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_CURRENT_BINARY_DIR}/no-such-bus
    $<TARGET_FILE:secrets_absent_test>)
  add_test(NAME Secrets.NoService COMMAND ${with_keyring} --no-keyring
    $<TARGET_FILE:secrets_absent_test>)
  add_test(NAME Secrets.NoBus COMMAND ${CMAKE_COMMAND} -E env --unset=DBUS_SESSION_BUS_ADDRESS
    XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR} DISPLAY=
    $<TARGET_FILE:secrets_absent_test>)
  # A service that takes the name and never answers: a read waits out its 5 s, a write its 30 s.
  add_test(NAME Secrets.StuckService COMMAND ${with_keyring} --no-keyring
    $<TARGET_FILE:secrets_stuck_test>)
  set_tests_properties(Secrets.StuckService PROPERTIES TIMEOUT 60)
  # The limit is the hang check: a read or write that waited on D-Bus's own 25-second timeout
  # would run out of it.
  set_tests_properties(Secrets.DeadBus Secrets.NoService Secrets.NoBus PROPERTIES TIMEOUT 20)
  set_tests_properties(Secrets.Keyring PROPERTIES TIMEOUT 120)
endif()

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
