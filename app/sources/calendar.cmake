# The local calendar store: iCalendar files in vdir folders and single-file calendars, read with
# HourwardCalendar, behind the CalendarReader interface the application model uses.
add_library(hourward_calendar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/calendar_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_file_cache.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_file_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_collection.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_discovery.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_discovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_stamp.h
  ${CMAKE_CURRENT_LIST_DIR}/file_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_file_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_user_addresses.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_user_addresses.cpp)
target_include_directories(hourward_calendar PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_link_libraries(hourward_calendar PUBLIC Qt6::Core QCoro6::Core hourward_platform HourwardCore
  HourwardCalendar PRIVATE Qt6::Concurrent hourward_icalendar PkgConfig::LIBICAL)

find_package(Qt6 REQUIRED COMPONENTS Test)
# The tests read dates in a fixed local zone: floating iCalendar times are local time.
hourward_add_gtest(NAME calendar_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_discovery_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_file_reader_test.cpp
  LIBRARIES hourward_calendar hourward_calendar_test_support Qt6::Test
  MAIN qt-core
  ENVIRONMENT TZ=America/New_York)

hourward_add_benchmark(NAME calendar_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/calendar_bench.cpp
  LIBRARIES hourward_calendar hourward_bench_main_core)
