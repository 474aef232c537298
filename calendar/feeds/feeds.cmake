# Calendars subscribed to by address: fetching with validators, the body limit and redirect rules,
# the last good copy of each feed on disk, and its reading with the calendar library's rules. QtNetwork only: the desktop program and the server
# both read feeds through it.
find_package(Qt6 REQUIRED COMPONENTS Network Concurrent)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
add_library(hourward_calendar_feeds STATIC
  ${CMAKE_CURRENT_LIST_DIR}/feed_address.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_body_check.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_body_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_cache.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_fetch.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_reading.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_reading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_subscription.h
  ${CMAKE_CURRENT_LIST_DIR}/feed_subscription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar_feeds.h
  ${CMAKE_CURRENT_LIST_DIR}/calendar_feeds.cpp)
set_target_properties(hourward_calendar_feeds PROPERTIES AUTOMOC ON)
target_include_directories(hourward_calendar_feeds PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_calendar_feeds
  PUBLIC Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network HourwardCore HourwardCalendar)
