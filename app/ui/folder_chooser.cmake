# The folder chooser the sources ask through (app/sources/folder_chooser.h): the desktop's own
# folder dialog.
add_library(hourward_folder_chooser_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/folder_chooser_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/folder_chooser_dialog.cpp)
target_include_directories(hourward_folder_chooser_dialog PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_folder_chooser_dialog PUBLIC Qt6::Widgets)

hourward_add_gtest(NAME folder_chooser_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/folder_chooser_dialog_test.cpp
  LIBRARIES hourward_folder_chooser_dialog
  MAIN plain
  ENVIRONMENT QT_QPA_PLATFORM=offscreen)

