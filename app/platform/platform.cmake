# The user's settings table over QSettings, the application's private data folder, and whether
# anything can play a sound.
add_library(hourward_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings.h
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_folder.h
  ${CMAKE_CURRENT_LIST_DIR}/app_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_output.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_output.cpp)
target_include_directories(hourward_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_platform PUBLIC Qt6::Core HourwardCore)

hourward_add_gtest(NAME platform_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/settings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/app_folder_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/sound_output_test.cpp
  LIBRARIES hourward_platform
  MAIN plain)
