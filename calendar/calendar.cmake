# HourwardCalendar: iCalendar documents read into occurrences (recurrences expanded, overrides and
# cancellations applied, the user's declined events told apart), the rules that turn occurrences
# into meetings, and the file of a new event. QtCore and libical only: no store, no platform, so
# any program that reads calendars by their text may link it.
add_library(HourwardCalendar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/calendar_occurrence.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_ics_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_ics_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_ics_writer.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_ics_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_meeting_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_meeting_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_calendar_event.h)
target_include_directories(HourwardCalendar PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(HourwardCalendar PUBLIC Qt6::Core HourwardCore
  PRIVATE hourward_icalendar)

if(HOURWARD_BUILD_TESTS)
  find_package(QCoro6 REQUIRED COMPONENTS Core)
  # iCalendar texts and files for the tests of every calendar reader (calendar_test_support.h).
  add_library(hourward_calendar_test_support INTERFACE)
  target_sources(hourward_calendar_test_support INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_test_support.h)
  target_include_directories(hourward_calendar_test_support INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(hourward_calendar_test_support INTERFACE Qt6::Core QCoro6::Core GTest::gtest)
endif()

# The tests read dates in a fixed local zone: floating iCalendar times are local time.
hourward_add_gtest(NAME calendar_ics_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_ics_reader_test.cpp
  LIBRARIES HourwardCalendar hourward_calendar_test_support
  MAIN qt-core
  ENVIRONMENT TZ=America/New_York)
