# The data server as a calendar source, tested against the real registry and calendar factory in a
# private D-Bus session (scripts/with-eds) with a CalDAV calendar on a real Radicale, and once on a
# bus without the data server (scripts/with-keyring --no-keyring) and once with a registry that
# cannot start (scripts/with-eds --broken). One CTest test per session: the servers start once
# for all of its cases.
if(HOURWARD_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test DBus Network)
  add_executable(eds_calendar_test
    ${CMAKE_CURRENT_LIST_DIR}/tests/eds_test_server.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/eds_test_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/eds_calendar_reader_test.cpp)
  set_target_properties(eds_calendar_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(eds_calendar_test PRIVATE hourward_calendar hourward_calendar_test_support
    hourward_test_main_core
    Qt6::Test Qt6::DBus Qt6::Network PkgConfig::LIBECAL GTest::gtest GTest::gmock)

  add_test(NAME Eds.DataServer
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-eds $<TARGET_FILE:eds_calendar_test>
            --gtest_filter=EdsCalendarReaderTest.*)
  add_test(NAME Eds.Missing
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring --no-keyring
            $<TARGET_FILE:eds_calendar_test> --gtest_filter=EdsMissing.*)
  add_test(NAME Eds.Broken
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-eds --broken $<TARGET_FILE:eds_calendar_test>
            --gtest_filter=EdsBroken.*)
  set_tests_properties(Eds.DataServer Eds.Missing Eds.Broken PROPERTIES LABELS eds TIMEOUT 900)
endif()

# Prints how long reading 2,000 data-server meetings holds up the main thread; run it under
# scripts/with-eds.
hourward_add_benchmark(NAME eds_calendar_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/eds_calendar_bench.cpp
  LIBRARIES hourward_calendar PkgConfig::LIBECAL)

# KDE's calendars: the helper's runs with stand-in helpers on a private bus, and the real helper
# over a real, private Akonadi (scripts/with-akonadi) with an iCalendar file resource.
if(HOURWARD_BUILD_TESTS)
  add_executable(akonadi_calendar_test
    ${CMAKE_CURRENT_LIST_DIR}/tests/akonadi_helper_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/akonadi_calendar_test.cpp)
  set_target_properties(akonadi_calendar_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_compile_definitions(akonadi_calendar_test PRIVATE
    HOURWARD_AKONADI_HELPER="${HOURWARD_RESOURCE_DIR}/hourward-akonadi")
  target_link_libraries(akonadi_calendar_test PRIVATE hourward_calendar
    hourward_calendar_test_support hourward_test_main_core
    hourward_test_waits Qt6::Test Qt6::DBus GTest::gtest)
  add_test(NAME Akonadi.Helper
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-keyring --no-keyring
            $<TARGET_FILE:akonadi_calendar_test> --gtest_filter=AkonadiHelperTest.*:AkonadiSnapshotTest.*)
  set_tests_properties(Akonadi.Helper PROPERTIES LABELS akonadi TIMEOUT 300)
  if(TARGET hourward_akonadi_helper)
    add_dependencies(akonadi_calendar_test hourward_akonadi_helper)
    foreach(case GivesTheMeetingsOfTheFileByTheSharedRules
        ChangesThroughAkonadiAndInTheFileReachTheReader
        TheTestMeetingGoesIntoAkonadiWhereNoFolderTakesIt
        KeepsTheLastMeetingsWhileAkonadiIsAwayAndReadsAgainOnItsReturn
        AKilledHelperIsStartedAgainAndHidesNothingMeanwhile)
      add_test(NAME Akonadi.${case}
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-akonadi
                $<TARGET_FILE:akonadi_calendar_test> --gtest_filter=AkonadiCalendarTest.${case})
      set_tests_properties(Akonadi.${case} PROPERTIES LABELS "akonadi;nosanitize" TIMEOUT 300
        SKIP_RETURN_CODE 77)
    endforeach()
    # The real program alerting for a meeting that only Akonadi holds, on a private X server.
    if(HOURWARD_BUILD_VIEWS)
      add_test(NAME Akonadi.AlertOnXvfb
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-akonadi ${PROJECT_SOURCE_DIR}/scripts/with-xvfb
                ${CMAKE_CURRENT_LIST_DIR}/tests/akonadi_alert_on_xvfb.sh $<TARGET_FILE:hourward>)
      set_tests_properties(Akonadi.AlertOnXvfb PROPERTIES LABELS "akonadi;xvfb;nosanitize"
        TIMEOUT 300 SKIP_RETURN_CODE 77)
    endif()
  endif()
endif()
