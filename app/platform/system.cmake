# The seams to the operating system that keep reminders alive: the logind inhibitor lock against
# idle sleep, and the wake-from-sleep signal, both silently absent without logind; and the
# desktop's notifications.
add_library(hourward_system STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_notification.h
  ${CMAKE_CURRENT_LIST_DIR}/desktop_notification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_activity.h
  ${CMAKE_CURRENT_LIST_DIR}/system_activity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_wake.h
  ${CMAKE_CURRENT_LIST_DIR}/system_wake.cpp)
target_include_directories(hourward_system PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_system PUBLIC Qt6::Core Qt6::DBus)

find_package(Qt6 REQUIRED COMPONENTS Test)
hourward_add_gtest(NAME system_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/system_test.cpp
  LIBRARIES hourward_system Qt6::Test
  MAIN qt-core)
