# The overlay controller: one alert at a time, its panels and its repeating sound. Headless: the
# panels and the sound are seams, so the application model and its tests need no display.
add_library(hourward_overlay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/overlay.h
  ${CMAKE_CURRENT_LIST_DIR}/overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alert_log.h
  ${CMAKE_CURRENT_LIST_DIR}/alert_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alert_panels.h
  ${CMAKE_CURRENT_LIST_DIR}/alert_sound.h)
target_include_directories(hourward_overlay PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_overlay PUBLIC Qt6::Core HourwardCore)

hourward_add_gtest(NAME overlay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/overlay_test.cpp
  LIBRARIES hourward_overlay hourward_test_waits
  MAIN qt-core)
