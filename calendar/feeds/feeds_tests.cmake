# The feeds against a real HTTPS server on 127.0.0.1 (the network tests' server and certificates).
if(HOURWARD_BUILD_TESTS AND HOURWARD_BUILD_APP)
  find_package(ZLIB REQUIRED)
  add_library(hourward_feed_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/feed_samples.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/feed_samples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/feed_test_server.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/feed_test_server.cpp)
  target_include_directories(hourward_feed_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(hourward_feed_test_support PUBLIC Qt6::Core hourward_test_https)
endif()

if(HOURWARD_BUILD_APP)
  hourward_add_gtest(NAME calendar_feeds_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_feeds_fetch_test.cpp
    LIBRARIES hourward_calendar_feeds hourward_feed_test_support hourward_test_waits ZLIB::ZLIB
    MAIN qt-core)
endif()
