# The model with the real keyring store on a private bus whose Secret Service never answers
# (scripts/with-keyring starts the bus; the test starts the silent service).
if(HOURWARD_BUILD_TESTS)
  add_executable(model_keyring_test
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_keyring_test.cpp)
  set_target_properties(model_keyring_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR} AUTOMOC ON)
  target_link_libraries(model_keyring_test PRIVATE hourward_model hourward_model_fakes
    hourward_test_https agendafetch_test_support Qt6::Test GTest::gtest GTest::gmock
    hourward_test_main_core)
  target_compile_definitions(model_keyring_test PRIVATE
    STUCK_SERVICE="$<TARGET_FILE:stuck_secret_service>")
  add_dependencies(model_keyring_test stuck_secret_service)
  add_test(NAME Model.StuckKeyring COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring
    --no-keyring $<TARGET_FILE:model_keyring_test>)
  set_tests_properties(Model.StuckKeyring PROPERTIES TIMEOUT 90)

  # The same store in front of a KeePassXC-like stand-in whose database the test locks.
  add_executable(model_keepassxc_test
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_harness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_keepassxc_test.cpp)
  set_target_properties(model_keepassxc_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR} AUTOMOC ON)
  target_link_libraries(model_keepassxc_test PRIVATE hourward_model hourward_model_fakes
    hourward_test_https agendafetch_test_support Qt6::Test GTest::gtest GTest::gmock
    hourward_test_main_core standin_secret_service)
  target_include_directories(model_keepassxc_test PRIVATE ${PROJECT_SOURCE_DIR}/app/keyring/tests)
  target_compile_definitions(model_keepassxc_test PRIVATE
    STANDIN_SERVICE="${PROJECT_SOURCE_DIR}/app/keyring/tests/standin_secret_service.py")
  add_test(NAME Model.LockedKeePassXC COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring
    --no-keyring $<TARGET_FILE:model_keepassxc_test>)
  set_tests_properties(Model.LockedKeePassXC PROPERTIES TIMEOUT 120)
endif()
