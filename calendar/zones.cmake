# The Windows time-zone names of Outlook feeds, mapped with CLDR's table kept in the tree as data.
set(windows_zones_data ${CMAKE_CURRENT_LIST_DIR}/data/windows_zones.tsv)
set(windows_zones_inc ${CMAKE_CURRENT_BINARY_DIR}/windows_zones_data.inc)
add_custom_command(OUTPUT ${windows_zones_inc}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${windows_zones_data} -DOUTPUT=${windows_zones_inc}
          -DNAME=kWindowsZonesData
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${windows_zones_data} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
  VERBATIM)
add_library(hourward_windows_zones STATIC
  ${CMAKE_CURRENT_LIST_DIR}/windows_zones.h
  ${CMAKE_CURRENT_LIST_DIR}/windows_zones.cpp
  ${windows_zones_inc})
target_include_directories(hourward_windows_zones
  PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(hourward_windows_zones PUBLIC Qt6::Core)
